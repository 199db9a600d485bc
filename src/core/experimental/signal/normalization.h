#pragma once
// Normalisation of a signal by the choice text of the panel ("Nenhuma", "Pico", "Área",
// "Min-Max", "Z-Score"), tested by substring in that order. A guard that fails (zero peak,
// area within 1e-30 of zero, flat signal) leaves y as it was.
#include <span>
#include <string>
#include <vector>

namespace velorim::experimental {

std::vector<double> normalize_signal(std::span<const double> x, std::span<const double> y, const std::string& norm_type);

}  // namespace velorim::experimental
