// velorim-cli tl-cycles: the mean cycle of a periodic thermal-lens record, or its mean decay.
#include "cli_common.h"
#include "core/experimental/experimental_engine.h"
#include "core/experimental/averaging/tl_average.h"

#include <optional>

namespace {

using velorim::cli::Json;
using velorim::cli::UsageError;

// Shared by both kinds of average so that they print the same keys. A script can switch --decay on
// or off without changing how it reads the output.
Json averaged(double period, std::size_t cycles, const std::vector<double>& t, const std::vector<double>& mean,
              const std::vector<double>& deviation) {
    Json out;
    out["period"] = velorim::cli::json_number(period);
    out["n_cycles"] = cycles;
    out["t"] = velorim::cli::json_array(t);
    out["mean"] = velorim::cli::json_array(mean);
    out["std"] = velorim::cli::json_array(deviation);
    return out;
}

int run_tl_cycles(const velorim::cli::CliArgs& args) {
    if (args.positional.size() != 1) throw UsageError("informe exatamente um arquivo");
    // Checked before the file is read: only average_tl_intra takes a normalisation switch, so with
    // --decay the flag would have no effect.
    if (args.flag("decay") && args.flag("no-normalize"))
        throw UsageError("--no-normalize não vale com --decay (a queda média nunca é normalizada por ciclo)");
    // Empty means that the option was not given, which the averaging can tell apart from an
    // explicit 0. The fallback of 0 is not used, because has() has already found the option.
    std::optional<long> n_cycles;
    if (args.has("n-cycles")) n_cycles = args.get_int_or("n-cycles", 0);

    velorim::experimental::ExperimentalEngine engine;
    engine.load_file(args.positional.front());
    const auto [x, y] = engine.get_data_xy(args.get("x"), args.get("y"));
    if (args.flag("decay")) {
        const auto d = velorim::experimental::average_tl_decay(x, y, n_cycles);
        velorim::cli::print_json(averaged(d.period, d.n_cycles, d.t, d.mean, d.std_dev));
    } else {
        // The option is negative and the parameter positive, hence the negation: without
        // --no-normalize the call receives true.
        const auto c = velorim::experimental::average_tl_intra(x, y, n_cycles, !args.flag("no-normalize"));
        velorim::cli::print_json(averaged(c.period, c.n_cycles, c.t, c.mean, c.std_dev));
    }
    return 0;
}

// --n-cycles expects a value, while the names in the second list are plain flags and take none.
const velorim::cli::CommandRegistration registration{{
    "tl-cycles",
    "detecta o período de um registro periódico de lente térmica por autocorrelação e faz a média dos "
    "ciclos (normalizados, salvo --no-normalize) numa grade de 200 pontos; com --decay, a queda média "
    "a partir de t = 0, normalizada para I(0) = 1",
    "tl-cycles ARQUIVO --x C --y C [--n-cycles K] [--no-normalize] [--decay]",
    &run_tl_cycles,
    {{"x", "y", "n-cycles"}, {"no-normalize", "decay"}},
}};

}  // namespace
