/*
 * Turns the text of --clip, --baseline and --lam into chain settings and runs one x-y signal
 * through the processing chain with them. A command first lets read_clip_and_baseline fill the
 * settings, then hands them to run_chain together with its data. Malformed text ends in a
 * UsageError and a clip that leaves no points in an Error, while a baseline that failed gives only
 * a warning.
 */
#include "chain_options.h"

#include "base/error.h"

#include <iostream>

namespace velorim::cli {

namespace {

// The drawing's own warning for the same case.
const char* const NO_POINT_IN_CLIP = "Nenhum ponto no intervalo escolhido.";

}  // namespace

const std::set<std::string> CHAIN_OPTIONS{"clip", "baseline", "lam"};

std::pair<double, double> parse_clip(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
        throw UsageError("--clip: intervalo deve ter a forma a:b");
    }
    // The braces evaluate left to right, so a bad first number is reported before a bad second
    // one. "2:" fails too, since parse_number rejects empty text.
    return {parse_number(text.substr(0, colon), "--clip"), parse_number(text.substr(colon + 1), "--clip")};
}

void read_clip_and_baseline(const CliArgs& args, experimental::SignalChainSettings& settings) {
    if (args.has("lam") && !args.has("baseline")) throw UsageError("--lam só vale com --baseline");
    if (args.has("clip")) settings.clip = parse_clip(args.get("clip"));
    if (args.has("baseline")) {
        settings.baseline_method = args.get("baseline");
        settings.baseline_lambda = args.get_double_or("lam", experimental::kDefaultAlsLambda);
    }
}

experimental::ProcessedSignal run_chain(std::vector<double> x, std::vector<double> y,
                                        const experimental::SignalChainSettings& settings) {
    auto signal = experimental::process_signal(std::move(x), std::move(y), settings);
    // Empty data counts as an error only when a clip was asked for; without one it is returned as
    // it is.
    if (settings.clip && signal.x.empty()) throw Error(NO_POINT_IN_CLIP);
    if (signal.baseline_error) std::cerr << "aviso: baseline não aplicado: " << *signal.baseline_error << "\n";
    return signal;
}

std::set<std::string> with_chain_options(std::set<std::string> values) {
    values.insert(CHAIN_OPTIONS.begin(), CHAIN_OPTIONS.end());
    return values;
}

}  // namespace velorim::cli
