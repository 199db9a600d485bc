// Raman deconvolution of arbitrary spectra: a result with one label per peak, or an error.
// Input: peak count and shape bytes, then (x, y) pairs of doubles.
#include "core/experimental/raman/raman.h"
#include "base/error.h"
#include "base/worker_pool.h"
#include "fuzz_input.h"

#include <cstdlib>

namespace {

constexpr std::size_t kMaxSamples = 40;
const char* const kShapes[] = {"Lorentziano", "Gaussiano", "Pseudo-Voigt"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velorim::numerics::limit_workers(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velorim::fuzz::FuzzInput in(data, size);
    const int peaks = 1 + in.byte() % 8;
    const char* shape = kShapes[in.byte() % 3];
    const auto values = in.doubles(2 * kMaxSamples);
    std::vector<double> x, y;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        x.push_back(values[i]);
        y.push_back(values[i + 1]);
    }
    velorim::fuzz::sort_pairs(x, y);
    try {
        const auto result = velorim::experimental::raman_deconvolution(x, y, peaks, shape);
        if (result.labels.size() > 8) std::abort();
    } catch (const velorim::Error&) {
    }
    return 0;
}
