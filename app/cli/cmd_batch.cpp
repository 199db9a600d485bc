// velorim-cli batch: several files fitted with one fit type, and their parameter table.
#include "cli_common.h"
#include "fit_report_json.h"
#include "core/batch/batch_engine.h"
#include "core/experimental/experimental_engine.h"
#include "base/error.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

namespace {

using velorim::batch::BatchEngine;
using velorim::cli::Json;
using velorim::cli::UsageError;

std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // Empty pieces are kept: "a,,b" gives three items and an empty text gives one empty item.
    // Callers decide what an empty item means.
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "θ=10, tc:1000" as the batch panel reads it: "=" or ":" between label and factor; a piece
// without either, or whose factor is not a number, is ignored.
std::map<std::string, double> parse_scale(const std::string& text) {
    std::map<std::string, double> scale;
    for (std::string item : split_list(trim(text))) {
        // With both separators made equal, the first one ends the label. "a=b:2" becomes label "a"
        // with factor "b:2", which is no number and is dropped.
        std::replace(item.begin(), item.end(), '=', ':');
        const auto colon = item.find(':');
        if (colon == std::string::npos) continue;
        try {
            // The right side of the assignment is evaluated first, so a bad factor throws before
            // operator[] can insert an entry. A label given twice keeps its last valid factor.
            scale[trim(item.substr(0, colon))] = velorim::cli::parse_number(item.substr(colon + 1), "--scale");
        } catch (const UsageError&) {
            continue;
        }
    }
    return scale;
}

std::size_t channel_index(const velorim::cli::CliArgs& args, const std::string& name, long fallback) {
    const long value = args.get_int_or(name, fallback);
    // The sign is checked before the cast, since -1 would turn into a huge unsigned index.
    if (value < 0) throw UsageError("--" + name + " espera um índice a partir de 0");
    return static_cast<std::size_t>(value);
}

Json derived_json(const velorim::batch::DerivedMap& derived) {
    Json out = Json::object();
    for (const auto& [key, value] : derived) {
        // A derived value is either a number or a text. Numbers go through json_number so that NaN
        // and infinities follow the common JSON convention.
        if (const double* number = std::get_if<double>(&value))
            out[key] = velorim::cli::json_number(*number);
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

// Writes the same keys for a sample whether its fit worked or not, with null for what is absent,
// so a reader of the output need not test for missing keys. The keys appear in the order they are
// assigned, because Json is an ordered type.
Json sample_json(const velorim::batch::SampleResult& s) {
    Json out;
    out["label"] = s.label;
    out["model"] = s.model ? Json(*s.model) : Json(nullptr);
    out["labels"] = s.plabels ? Json(*s.plabels) : Json(nullptr);
    out["popt"] = s.popt ? velorim::cli::json_array(*s.popt) : Json(nullptr);
    out["r2"] = s.r2 ? velorim::cli::json_number(*s.r2) : Json(nullptr);
    out["derived"] = derived_json(s.derived);
    out["error"] = s.error ? Json(*s.error) : Json(nullptr);
    if (s.statistics) {
        velorim::cli::add_fit_report(out, *s.statistics);
    } else {
        // Without statistics these keys are still written, as null, to keep the shape of the
        // object.
        for (const char* key : {"stderr", "ci95", "covariance", "stats"}) out[key] = nullptr;
    }
    return out;
}

// Reads the options before any file is opened, so a wrong number or a missing --model stops the
// command early. Then it loads the files, fits all samples and builds the table, in that order,
// since the table is made from the fitted batch. The JSON is printed only at the end, and the
// status is 0 even if some of the files failed to load.
int run_batch(const velorim::cli::CliArgs& args) {
    if (args.positional.empty()) throw UsageError("informe ao menos um arquivo");
    if (args.has("n-cycles") && !args.flag("avg-cycles")) throw UsageError("--n-cycles só vale com --avg-cycles");
    const std::string model = args.get("model");
    const std::size_t col_x = channel_index(args, "x", 0);
    const std::size_t col_y = channel_index(args, "y", 1);
    std::optional<double> beam;
    if (args.has("beam")) beam = args.get_double("beam");
    std::optional<long> n_cycles;
    // The fallback 0 is never used, because has() was tested just before; without the option
    // n_cycles stays empty rather than 0.
    if (args.has("n-cycles")) n_cycles = args.get_int_or("n-cycles", 0);
    std::optional<velorim::batch::ShenGeometryEntries> geometry;
    // The geometry exists only if at least one of the three options was given, and it holds only
    // the given ones. The entries are passed on as text and not parsed here. Names are
    // case-sensitive, so "m" and "M" are different options.
    for (const char* key : {"m", "M", "V"})
        if (args.has(key)) {
            if (!geometry) geometry.emplace();
            (*geometry)[key] = args.get(key);
        }
    std::optional<std::vector<std::string>> keys;
    if (args.has("keys")) {
        keys.emplace();
        // Each key is trimmed, so "θ, D" selects "θ" and "D".
        for (const auto& key : split_list(args.get("keys"))) keys->push_back(trim(key));
    }
    std::optional<std::map<std::string, double>> scale;
    if (args.has("scale")) scale = parse_scale(args.get("scale"));

    // Locals are destroyed in reverse order, so the engine outlives the batch built on it.
    velorim::experimental::ExperimentalEngine engine;
    BatchEngine batch(engine);
    // As in the batch workflow: a file that fails is reported and the others go on.
    for (const auto& path : args.positional) {
        try {
            batch.add_from_file(path, std::nullopt, col_x, col_y);
        } catch (const velorim::Error& e) {
            std::cerr << "Falha em " << std::filesystem::path(path).filename().string() << ":\n" << e.what() << "\n";
        }
    }
    // Reached with an empty batch when every file failed to load. Stopping here avoids printing an
    // empty result with status 0.
    if (batch.n() == 0) throw velorim::Error("Adicione amostras ao lote primeiro.");
    batch.fit_all(model, beam, args.flag("avg-cycles"), n_cycles, geometry);
    const auto table = batch.build_param_table(keys, true, std::nullopt, scale);

    Json out;
    Json samples = Json::array();
    for (const auto& s : batch.samples) samples.push_back(sample_json(s));
    out["samples"] = std::move(samples);
    out["table"]["headers"] = table.headers;
    out["table"]["rows"] = table.rows;
    velorim::cli::print_json(out);
    return 0;
}

// Constructing this object adds the command to the list during static initialisation, so nothing
// has to call it by name. The last member holds the value options first, then the flags; lists are
// left empty.
const velorim::cli::CommandRegistration registration{{
    "batch",
    "carrega cada arquivo como uma amostra (canais por índice a partir de 0), ajusta todas com o mesmo "
    "tipo de ajuste (opcionalmente após a média dos ciclos, com raio do feixe e geometria de Shen) e "
    "mostra os resultados e a tabela de parâmetros (--keys \"θ,D\", --scale \"θ=10,tc:1000\")",
    "batch ARQUIVOS... [--x 0] [--y 1] --model NOME [--beam R] [--avg-cycles [--n-cycles K]] "
    "[--m M1 --M M2 --V V] [--keys K] [--scale S]",
    &run_batch,
    {{"x", "y", "model", "beam", "n-cycles", "m", "M", "V", "keys", "scale"}, {"avg-cycles"}},
}};

}  // namespace
