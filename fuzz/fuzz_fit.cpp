// Fits of arbitrary samples: every fit type returns a result, nothing, or a velorim::Error.
// Input: one selector byte, then (x, y) pairs of doubles; x is sorted as the import delivers it.
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "base/error.h"
#include "base/worker_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxSamples = 48;
const char* const kFitTypes[] = {"Ajuste Inteligente (IA)", "Automático (Melhor Ajuste)", "Gaussiano",
                                 "Duplo Lorentziano", "Exp. Esticada (KWW)", "Lei de Potência",
                                 "Lente Térmica (Shen)", "Nenhum"};

}  // namespace

// Every thread would bump the same coverage counters: the fits run on the fuzzer's thread alone.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velorim::numerics::limit_workers(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t selector = data[0];
    const std::size_t pairs = std::min((size - 1) / (2 * sizeof(double)), kMaxSamples);
    std::vector<std::pair<double, double>> samples(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        std::memcpy(&samples[i].first, data + 1 + 2 * i * sizeof(double), sizeof(double));
        std::memcpy(&samples[i].second, data + 1 + (2 * i + 1) * sizeof(double), sizeof(double));
    }
    std::stable_sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> x, y;
    for (const auto& [a, b] : samples) {
        x.push_back(a);
        y.push_back(b);
    }
    try {
        const std::size_t kinds = sizeof kFitTypes / sizeof kFitTypes[0];
        if (selector % (kinds + 2) < kinds) {
            velorim::experimental::apply_fit(x, y, kFitTypes[selector % (kinds + 2)]);
        } else if (selector % 2 == 0) {
            velorim::experimental::fit_thermal_lens_robust(x, y);
        } else {
            velorim::experimental::fit_shen_full(x, y, 1.5, std::nullopt, 2.0, 1e-4);
        }
    } catch (const velorim::Error&) {
    }
    return 0;
}
