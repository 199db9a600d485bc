// velorim-cli signal: the experimental drawing's processing of two channels (clip, normalisation,
// baseline, smoothing, in that order), then at most one operation on the result.
#include "chain_options.h"
#include "core/experimental/experimental_engine.h"
#include "core/experimental/signal/signal_chain.h"

#include <cmath>

namespace {

using velorim::cli::Json;
using velorim::cli::UsageError;

// At most one of these may be given. A new operation needs its name here, in the registration's
// flag list and in the settings filled below, or the exclusion check won't cover it.
constexpr const char* kOperationFlags[] = {"derivative", "cumulative", "area"};

int run_signal(const velorim::cli::CliArgs& args) {
    if (args.positional.size() != 1) throw UsageError("informe exatamente um arquivo");
    int operations = 0;
    for (const char* flag : kOperationFlags) operations += args.flag(flag) ? 1 : 0;
    if (operations > 1) throw UsageError("use no máximo uma de --derivative, --cumulative e --area");

    velorim::experimental::SignalChainSettings settings;
    velorim::cli::read_clip_and_baseline(args, settings);
    if (args.has("norm")) settings.normalization = args.get("norm");
    if (args.has("smooth")) {
        const double window = args.get_double("smooth");
        // NaN and infinities are refused first, and the limit of 1e9 keeps the value inside even a
        // 32-bit long, so the cast below cannot overflow.
        if (!std::isfinite(window) || std::abs(window) > 1e9) throw UsageError("--smooth: janela inválida");
        // The fraction is dropped towards zero: 7.9 gives 7 and -0.5 gives 0. Negative windows are
        // passed on to the chain.
        settings.smoothing_window = static_cast<long>(std::trunc(window));
    }
    // The count above guarantees that no more than one of these three is true.
    settings.derivative = args.flag("derivative");
    settings.running_integral = args.flag("cumulative");
    settings.area = args.flag("area");

    velorim::experimental::ExperimentalEngine engine;
    engine.load_file(args.positional.front());
    // Both vectors are moved into the chain, so from there on only signal holds usable data.
    auto [x, y] = engine.get_data_xy(args.get("x"), args.get("y"));
    auto signal = velorim::cli::run_chain(std::move(x), std::move(y), settings);

    Json out;
    // An area is printed alone, without the processed x and y.
    if (signal.area) {
        out["area"] = velorim::cli::json_number(*signal.area);
        velorim::cli::print_json(out);
        return 0;
    }
    out["x"] = velorim::cli::json_array(signal.x);
    // The key stays "y" whatever it holds: the derivative if there is one, else the running
    // integral, else the processed signal.
    out["y"] = velorim::cli::json_array(signal.derivative     ? *signal.derivative
                                        : signal.running_integral ? *signal.running_integral
                                                                  : signal.y);
    velorim::cli::print_json(out);
    return 0;
}

const velorim::cli::CommandRegistration registration{{
    "signal",
    "processa dois canais como o desenho experimental: recorte em x, normalização (\"Pico\", \"Área\", "
    "\"Min-Max\", \"Z-Score\"), baseline (\"Linear\", \"Polinomial\", \"ALS\", \"Mínimo\"; --lam para o ALS) "
    "e suavização (janela W); depois, opcionalmente, a derivada, a integral acumulada ou a área",
    "signal ARQUIVO --x C --y C [--clip a:b] [--norm TEXTO] [--baseline TEXTO [--lam L]] [--smooth W] "
    "[--derivative | --cumulative | --area]",
    &run_signal,
    {velorim::cli::with_chain_options({"x", "y", "norm", "smooth"}), {"derivative", "cumulative", "area"}},
}};

}  // namespace
