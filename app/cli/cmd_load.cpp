// velorim-cli load: the table a measurement file gives, channels in file order.
#include "cli_common.h"
#include "core/experimental/experimental_engine.h"

namespace {

using velorim::cli::Json;

int run_load(const velorim::cli::CliArgs& args) {
    if (args.positional.size() != 1) throw velorim::cli::UsageError("informe exatamente um arquivo");
    velorim::experimental::ExperimentalEngine engine;
    const auto names = engine.load_file(args.positional.front());
    Json out;
    out["channels"] = names;
    Json columns = Json::array();
    for (const auto& channel : engine.df->channels) columns.push_back(velorim::cli::json_array(channel.values));
    out["columns"] = std::move(columns);
    velorim::cli::print_json(out);
    return 0;
}

const velorim::cli::CommandRegistration registration{{
    "load",
    "lê um arquivo de dados (texto, .xlsx ou .xls) como a importação do programa e mostra os canais "
    "(\"Canal 1\", ...) com seus valores na ordem do arquivo",
    "load ARQUIVO",
    &run_load,
    {},
}};

}  // namespace
