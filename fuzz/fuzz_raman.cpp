// Raman deconvolution of arbitrary spectra: a result with one label per peak, or an error.
// Input: a peak-count byte, a byte for the shape (its remainder by 3) and the work budget (its
// quotient), then (x, y) pairs of doubles. Under the sanitizers a fit costs about ten times its
// time in the product, so the budgets are small ones; the smallest refuses the larger fits.
#include "core/experimental/raman/raman.h"
#include "base/error.h"
#include "base/worker_pool.h"
#include "fuzz_input.h"

#include <cstdlib>
#include <iterator>

namespace {

constexpr std::size_t kMaxSamples = 64;
const char* const kShapes[] = {"Lorentziano", "Gaussiano", "Pseudo-Voigt"};
constexpr double kWorkBudgets[] = {2e5, 4e4, 1e4};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velorim::numerics::limit_workers(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velorim::fuzz::FuzzInput in(data, size);
    const int peaks = 1 + in.byte() % 8;
    const std::uint8_t shape_and_budget = in.byte();
    const char* shape = kShapes[shape_and_budget % 3];
    velorim::experimental::DeconvolutionLimits limits;
    limits.work_budget = kWorkBudgets[shape_and_budget / 3 % std::size(kWorkBudgets)];
    const auto values = in.doubles(2 * kMaxSamples);
    std::vector<double> x, y;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        x.push_back(values[i]);
        y.push_back(values[i + 1]);
    }
    velorim::fuzz::sort_pairs(x, y);
    try {
        const auto result = velorim::experimental::raman_deconvolution(x, y, peaks, shape, limits);
        if (result.labels.size() > 8) std::abort();
    } catch (const velorim::Error&) {
    }
    return 0;
}
