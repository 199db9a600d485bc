#pragma once
// The options of the experimental processing chain that signal, fit and deconv share: the x-range
// clip and the baseline removal, read into the chain's settings and run through the one chain.
#include "cli_common.h"
#include "core/experimental/signal/signal_chain.h"

#include <set>
#include <string>

namespace velorim::cli {

// --clip a:b, --baseline TEXT, --lam L.
extern const std::set<std::string> CHAIN_OPTIONS;

std::pair<double, double> parse_clip(const std::string& text);
// Reads --clip, --baseline and --lam into `settings`; --lam without --baseline is a UsageError.
void read_clip_and_baseline(const CliArgs& args, experimental::SignalChainSettings& settings);
// The chain over (x, y); a baseline that could not be removed is reported on stderr.
experimental::ProcessedSignal run_chain(std::vector<double> x, std::vector<double> y,
                                        const experimental::SignalChainSettings& settings);

// Every value option of a command together with the chain's.
std::set<std::string> with_chain_options(std::set<std::string> values);

}  // namespace velorim::cli
