// velorim-cli tl-average: mean of several thermal-lens files on the time grid of the first.
#include "cli_common.h"
#include "core/experimental/experimental_engine.h"
#include "core/experimental/averaging/tl_average.h"

namespace {

using velorim::cli::Json;
using velorim::cli::UsageError;

// Read as a signed number so that -1 can be refused; cast directly to size_t it would become an
// enormous index. The upper end is not checked here, since the number of channels is unknown
// before a file is read.
std::size_t channel_index(const velorim::cli::CliArgs& args, const std::string& name, long fallback) {
    const long value = args.get_int_or(name, fallback);
    if (value < 0) throw UsageError("--" + name + " espera um índice a partir de 0");
    return static_cast<std::size_t>(value);
}

int run_tl_average(const velorim::cli::CliArgs& args) {
    if (args.positional.empty()) throw UsageError("informe ao menos um arquivo");
    velorim::experimental::ExperimentalEngine engine;
    // The engine receives the paths and reads the files itself, so no load_file call comes first.
    // By default channel 0 is the time and channel 1 the signal.
    const auto avg = engine.average_tl_files(args.positional, channel_index(args, "x", 0),
                                                             channel_index(args, "y", 1));
    Json out;
    // Can be lower than the number of arguments, because files that fail are left out of the mean.
    out["n"] = avg.n_files;
    out["x"] = velorim::cli::json_array(avg.x);
    out["mean"] = velorim::cli::json_array(avg.mean);
    out["std"] = velorim::cli::json_array(avg.std_dev);
    velorim::cli::print_json(out);
    return 0;
}

const velorim::cli::CommandRegistration registration{{
    "tl-average",
    "média de vários arquivos de lente térmica na grade de tempo do primeiro aceito (canais por índice a "
    "partir de 0); arquivos que falham são ignorados; desvio padrão populacional",
    "tl-average ARQUIVOS... [--x 0] [--y 1]",
    &run_tl_average,
    {{"x", "y"}, {}},
}};

}  // namespace
