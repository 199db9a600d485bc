#pragma once
// The panel's clip and baseline controls read into the settings of the shared processing chain;
// the drawing, the total area and the deconvolution read them the same way.
#include "core/experimental/signal/signal_chain.h"
#include "ui/sidebar_ui.h"

#include <span>

namespace velorim::ui {

// Clipping when ticked and both bounds are numbers; the baseline when ticked and λ is a number
// (an empty λ is the default). Anything else leaves that step out, without a message.
void read_clip_and_baseline(const SidebarUI* s, experimental::SignalChainSettings& chain);

// True when the chain's clip would keep no point of x.
bool clip_keeps_nothing(std::span<const double> x, std::span<const double> y,
                        const experimental::SignalChainSettings& chain);

}  // namespace velorim::ui
