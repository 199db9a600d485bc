/*
 * Turns the panel's text and checkboxes into clip and baseline settings, and tests beforehand
 * whether the clip leaves any data.
 */
#include "ui/signal_panel.h"

#include "core/experimental/signal/signal_ops.h"
#include "ui/plot_ui_panel.h"

namespace velorim::ui {

using namespace panel_read;

// Fields are only written, not reset: a chain that already holds a clip keeps it when the box is
// unticked.
void read_clip_and_baseline(const SidebarUI* s, experimental::SignalChainSettings& chain) {
    if (ticked(s, "apply_limits_exp")) {
        const auto lo = decimal(text(s, "xmin"));
        const auto hi = decimal(text(s, "xmax"));
        if (lo && hi) chain.clip = std::make_pair(*lo, *hi);
    }
    if (ticked(s, "apply_baseline")) {
        const QString lam_text = text(s, "baseline_lambda").trimmed();
        const auto lam = lam_text.isEmpty() ? std::optional<double>(experimental::kDefaultAlsLambda) : decimal(lam_text);
        if (lam) {
            chain.baseline_method = utf8(text(s, "baseline_method"));
            chain.baseline_lambda = *lam;
        }
    }
}

bool clip_keeps_nothing(std::span<const double> x, std::span<const double> y,
                        const experimental::SignalChainSettings& chain) {
    // Without a clip the answer is false, even for empty x.
    return chain.clip && experimental::clip_to_range(x, y, chain.clip->first, chain.clip->second).first.empty();
}

}  // namespace velorim::ui
