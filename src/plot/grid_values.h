#pragma once
// How evaluated grids become drawable: samples the evaluator cannot give as a finite real number
// (NaN from sqrt or log outside their domain, ±inf from a division by zero) are gaps, so they
// neither colour anything nor stretch a colour scale or a z axis.
#include "base/error.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace velorim::plot {

// A drawing that would show nothing (no expression, no finite value): its message begins
// "Nada para desenhar: ".
class NothingToDraw : public Error {
public:
    explicit NothingToDraw(const std::string& why) : Error("Nada para desenhar: " + why) {}
};

// The side of a sample grid for a resolution: at least 2, so a grid always has cells. A side
// above 2000 (four million samples per array) is refused with a Portuguese velorim::Error
// rather than exhausting memory.
std::size_t grid_side(int res);
// The number of samples of a curve: none for res <= 0; above ten million refused likewise.
std::size_t curve_samples(int res);

// Refuses a colour map the style tab does not know, before anything is drawn.
void require_colormap(const std::string& name);

// Refuses a window whose ends are not finite numbers ("x", "y", "t" name the axis in the message).
void require_finite_window(double lo, double hi, const char* axis);

// The grid with every non-finite sample made NaN. Throws NothingToDraw when no sample is
// finite, since such a grid has nothing to draw and no range to scale.
std::vector<double> drawable_surface(std::vector<double> z);

// sqrt(u² + v²) per sample.
std::vector<double> speeds(std::span<const double> u, std::span<const double> v);

}  // namespace velorim::plot
