/*
 * Runs one signal through the enabled steps, each working on the result of the one before, so
 * normalisation sees only the clipped samples and the derived curves see the final y.
 */
#include "core/experimental/signal/signal_chain.h"

#include "core/experimental/signal/normalization.h"
#include "core/experimental/signal/signal_ops.h"

#include <exception>
#include <tuple>

namespace velorim::experimental {

ProcessedSignal process_signal(std::vector<double> x, std::vector<double> y, const SignalChainSettings& settings) {
    ProcessedSignal out;
    if (settings.clip) std::tie(x, y) = clip_to_range(x, y, settings.clip->first, settings.clip->second);
    y = normalize_signal(x, y, settings.normalization);
    if (settings.baseline_method) {
        try {
            // y is assigned only once correct_baseline has returned, so after an exception it
            // still holds the normalised signal for the steps below.
            y = correct_baseline(x, y, *settings.baseline_method, settings.baseline_lambda);
        } catch (const std::exception& e) {
            out.baseline_error = e.what();
        }
    }
    if (settings.smoothing_window) y = smooth_data(y, *settings.smoothing_window);
    if (settings.derivative) out.derivative = calculate_derivative(x, y).second;
    if (settings.running_integral) out.running_integral = calculate_running_integral(x, y);
    if (settings.area) out.area = calculate_integral(x, y);
    // The moves come last because the derived curves above still read x and y.
    out.x = std::move(x);
    out.y = std::move(y);
    return out;
}

}  // namespace velorim::experimental
