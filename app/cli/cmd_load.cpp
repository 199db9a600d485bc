// velorim-cli load: the table a measurement file gives, channels in file order.
#include "cli_common.h"
#include "core/experimental/experimental_engine.h"
#include "json_stream.h"

#include <iostream>

namespace {

// Takes exactly one file, and a wrong count ends as a usage error before anything is read.
int run_load(const velorim::cli::CliArgs& args) {
    if (args.positional.size() != 1) throw velorim::cli::UsageError("informe exatamente um arquivo");
    velorim::experimental::ExperimentalEngine engine;
    const auto names = engine.load_file(args.positional.front());
    // Each entry is a view of a channel's values inside engine.df, not a copy, so the engine must
    // stay alive and unchanged until number_arrays has written them. Channels of unequal length
    // keep their own lengths.
    std::vector<std::span<const double>> columns;
    for (const auto& channel : engine.df->channels) columns.emplace_back(channel.values);
    velorim::cli::JsonObjectStream out(std::cout);
    out.member("channels", names);
    out.number_arrays("columns", columns);
    out.finish();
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
