// Fits of arbitrary samples: every fit returns a result, nothing, or a velorim::Error.
// Input: one selector byte, then (x, y) pairs of doubles; x is sorted as the import delivers it.
// Under the sanitizers a fit costs about seventy times its time in the product, and a whole smart
// or automatic search costs seconds (every failing model spends its evaluation budget), so the
// searches are taken apart: each catalogue model is fitted on its own within a small evaluation
// budget (the product's 30000 let one pseudo-Voigt fit take 15 s), the signature and the search
// order are computed, and the search's choice runs over fuzzed R² values. The thermal-lens
// multi-start fits run with a small work budget, so that they stop after a few starts.
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/model_table.h"
#include "core/experimental/fitting/signature.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "base/error.h"
#include "base/worker_pool.h"
#include "fuzz_input.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::size_t kMaxSamples = 24;
constexpr double kFuzzWorkBudget = 2e5;
constexpr int kFuzzEvaluationBudget = 300;

velorim::experimental::MultiStartLimits small_limits() {
    velorim::experimental::MultiStartLimits limits;
    limits.work_budget = kFuzzWorkBudget;
    return limits;
}

}  // namespace

// Every thread would bump the same coverage counters: the fits run on the fuzzer's thread alone.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velorim::numerics::limit_workers(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorim::experimental;
    velorim::fuzz::FuzzInput in(data, size);
    const std::uint8_t selector = in.byte();
    const auto values = in.doubles(2 * kMaxSamples);
    std::vector<double> x, y;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        x.push_back(values[i]);
        y.push_back(values[i + 1]);
    }
    velorim::fuzz::sort_pairs(x, y);
    const ModelRegistry& models = _all_models();
    const std::size_t kinds = models.size() + 3;
    try {
        const std::size_t kind = selector % kinds;
        if (kind < models.size()) {
            const auto fit = apply_fit(x, y, model_name(models[kind]), kThinAbove, kFuzzEvaluationBudget);
            if (fit && fit->popt.size() != fit->func.param_count()) std::abort();
        } else if (kind == models.size()) {
            (void)fit_thermal_lens_robust(x, y, selector & 0x80 ? "Lente Térmica (Shen)" : "Lente Térmica + Offset",
                                          small_limits());
        } else if (kind == models.size() + 1) {
            (void)fit_shen_full(x, y, 1.5, std::nullopt, 2.0, 1e-4, small_limits());
        } else {
            const std::vector<ModelId> order = _priority(_signature(x, y), models);
            if (order.size() != models.size()) std::abort();
            // The R² each model "reaches" comes from the samples themselves.
            const TrialFit trial = [&](ModelId id) -> std::optional<ParamsAndR2> {
                const std::size_t i = static_cast<std::size_t>(std::find(order.begin(), order.end(), id) - order.begin());
                if (i >= y.size()) return std::nullopt;
                return ParamsAndR2{std::vector<double>(model_row(id).labels.count, 1.0), y[i]};
            };
            (void)search_models(order, trial, selector & 0x80 ? std::optional<double>(0.998) : std::nullopt);
        }
    } catch (const velorim::Error&) {
    }
    return 0;
}
