// velorim-cli signal: the experimental drawing's processing of two channels (clip, normalisation,
// baseline, smoothing, in that order), then at most one operation on the result.
#include "cli_common.h"
#include "core/experimental/experimental_engine.h"
#include "core/experimental/signal_ops.h"

#include <cmath>
#include <iostream>

namespace {

using velorim::cli::Json;
using velorim::cli::UsageError;

constexpr const char* kOperationFlags[] = {"derivative", "cumulative", "area"};

std::pair<double, double> parse_clip(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
        throw UsageError("--clip: intervalo deve ter a forma a:b");
    }
    return {velorim::cli::parse_number(text.substr(0, colon), "--clip"), velorim::cli::parse_number(text.substr(colon + 1), "--clip")};
}

int run_signal(const velorim::cli::CliArgs& args) {
    if (args.positional.size() != 1) throw UsageError("informe exatamente um arquivo");
    int operations = 0;
    for (const char* flag : kOperationFlags) operations += args.flag(flag) ? 1 : 0;
    if (operations > 1) throw UsageError("use no máximo uma de --derivative, --cumulative e --area");
    if (args.has("lam") && !args.has("baseline")) throw UsageError("--lam só vale com --baseline");

    velorim::experimental::ExperimentalEngine engine;
    engine.load_file(args.positional.front());
    auto [x, y] = engine.get_data_xy(args.get("x"), args.get("y"));

    if (args.has("clip")) {
        const auto [xmin, xmax] = parse_clip(args.get("clip"));
        std::tie(x, y) = velorim::experimental::clip_to_range(x, y, xmin, xmax);
    }
    if (args.has("norm")) y = engine.normalize(x, y, args.get("norm"));
    if (args.has("baseline")) {
        // As in the drawing, a baseline that fails leaves the signal as it was.
        try {
            y = engine.correct_baseline(x, y, args.get("baseline"), args.get_double_or("lam", velorim::experimental::kDefaultAlsLambda));
        } catch (const std::exception& e) {
            std::cerr << "aviso: baseline não aplicado: " << e.what() << "\n";
        }
    }
    if (args.has("smooth")) {
        const double window = args.get_double("smooth");
        if (!std::isfinite(window) || std::abs(window) > 1e9) throw UsageError("--smooth: janela inválida");
        y = engine.smooth_data(y, static_cast<long>(std::trunc(window)));
    }

    Json out;
    if (args.flag("area")) {
        out["area"] = velorim::cli::json_number(engine.calculate_integral(x, y));
        velorim::cli::print_json(out);
        return 0;
    }
    if (args.flag("derivative")) {
        y = engine.calculate_derivative(x, y).second;
    } else if (args.flag("cumulative")) {
        y = engine.calculate_running_integral(x, y);
    }
    out["x"] = velorim::cli::json_array(x);
    out["y"] = velorim::cli::json_array(y);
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
    {"derivative", "cumulative", "area"},
}};

}  // namespace
