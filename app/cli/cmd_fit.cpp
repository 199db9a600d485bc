// velorim-cli fit: a catalogue fit of two channels (as the drawing does it), a thermal-lens fit,
// or a model written in the expression language fitted by the same least-squares code.
#include "chain_options.h"
#include "fit_report_json.h"
#include "core/experimental/experimental_engine.h"
#include "core/experimental/fitting/expression_fit.h"
#include "core/experimental/fitting/fit_uncertainty.h"
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/models.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "base/error.h"

#include <limits>

namespace {

using velorim::cli::Json;
using velorim::cli::UsageError;
namespace ve = velorim::experimental;

std::vector<std::string> split_names(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto first = piece.find_first_not_of(" \t");
        const auto last = piece.find_last_not_of(" \t");
        piece = first == std::string::npos ? std::string() : piece.substr(first, last - first + 1);
        // Names must match --p0 and the bounds by position, so an empty piece, as in "b1,,b2" or
        // after a trailing comma, is an error and is not skipped.
        if (piece.empty()) throw UsageError("--names: nome de parâmetro vazio");
        names.push_back(piece);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

Json labels_json(std::string_view model, std::size_t count) { return ve::parameter_labels(model, count); }

// Builds the JSON shared by the two thermal-lens fits. x and y must be the data that were fitted,
// because the uncertainties are computed from them.
Json thermal_lens_json(const ve::ThermalLensFit& fit, const std::vector<double>& x, const std::vector<double>& y) {
    // Relies on the fit storing its model name as a text under "model" in extra; another fitter
    // routed through here has to do the same.
    const auto& model = std::get<std::string>(*ve::find_derived(fit.extra, "model"));
    Json extra = Json::object();
    for (const auto& [key, value] : fit.extra) {
        extra[key] = std::holds_alternative<double>(value) ? velorim::cli::json_number(std::get<double>(value))
                                                           : Json(std::get<std::string>(value));
    }
    Json out;
    out["model"] = model;
    out["labels"] = labels_json(model, fit.params.size());
    out["popt"] = velorim::cli::json_array(fit.params);
    out["r2"] = velorim::cli::json_number(fit.r2);
    out["text"] = ve::format_tl_result(fit.params, fit.r2, model, fit.extra);
    out["equation"] = fit.equation;
    out["extra"] = extra;
    velorim::cli::add_fit_report(out, ve::fit_uncertainty(fit, x, y));
    return out;
}

// Chooses the fit by name, and the order of the tests matters. The full Shen model comes first, so
// --tl-robust has no effect on it, and --m, --M, --V and --beam are read only there. Next
// --tl-robust sends other names to the robust thermal-lens fit, and what is left goes to the
// general catalogue.
Json catalogue_fit(const std::vector<double>& x, const std::vector<double>& y, const velorim::cli::CliArgs& args) {
    const std::string name = args.get("model");
    if (name == ve::kShenFullName) {
        const double m = args.get_double_or("m", 1.0);
        // --M and --beam stay empty when not given, so the fit can tell them from a number, while
        // --m and --V fall back to 1.
        const std::optional<double> big_m = args.has("M") ? std::optional<double>(args.get_double("M")) : std::nullopt;
        const std::optional<double> beam = args.has("beam") ? std::optional<double>(args.get_double("beam")) : std::nullopt;
        return thermal_lens_json(ve::fit_shen_full(x, y, m, big_m, args.get_double_or("V", 1.0), beam), x, y);
    }
    if (args.flag("tl-robust")) return thermal_lens_json(ve::fit_thermal_lens_robust(x, y, name), x, y);
    // The two automatic choices are accepted beside the names that model_by_name finds. Testing
    // the name first keeps an unknown model apart from a fit that did not converge, which is
    // reported below.
    const bool known = name == ve::kSmartFit || name == ve::kAutomaticFit || ve::model_by_name(name).has_value();
    if (!known) throw velorim::Error("Modelo de ajuste desconhecido: \"" + name + "\".");
    const auto fit = ve::apply_fit(x, y, name);
    if (!fit) throw velorim::Error("O ajuste não convergiu.");
    Json out;
    // Labels and text use the name in the result, not the one asked for, since an automatic choice
    // reports the model it settled on.
    out["model"] = fit->name;
    out["labels"] = labels_json(fit->name, fit->popt.size());
    out["popt"] = velorim::cli::json_array(fit->popt);
    out["r2"] = velorim::cli::json_number(fit->r2);
    out["text"] = ve::format_result(fit->name, fit->popt, fit->r2);
    velorim::cli::add_fit_report(out, ve::fit_uncertainty(fit->func, x, y, fit->popt, fit->r2));
    // The list of models tried is added only for the automatic choices, so a reader must not
    // expect "tried" for a named model.
    if (name == ve::kSmartFit || name == ve::kAutomaticFit) out["tried"] = velorim::cli::tried_json(fit->tried);
    return out;
}

std::vector<double> bound_list(const velorim::cli::CliArgs& args, const char* name, std::size_t count) {
    // An empty vector means that no bound was given on this side; expression_fit relies on that to
    // decide whether the fit is bounded.
    if (!args.has(name)) return {};
    std::vector<double> values = velorim::cli::parse_number_list(args.get(name), std::string("--") + name);
    // Bounds match the names by position, so with three names "0,1" is refused. parse_number also
    // reads "-inf" and "inf", so "0,-inf" gives two values.
    if (values.size() != count) throw UsageError(std::string("--") + name + ": um limite por parâmetro");
    return values;
}

// Checks that names, initial values and bounds agree in number before the fit starts, then fits
// the user's expression and prints the parameters in the order of --names.
Json expression_fit(const std::vector<double>& x, const std::vector<double>& y, const velorim::cli::CliArgs& args) {
    ve::ExpressionFitSettings settings;
    settings.expression = args.get("expr");
    settings.names = split_names(args.get("names"));
    settings.p0 = velorim::cli::parse_number_list(args.get("p0"), "--p0");
    if (settings.p0.size() != settings.names.size()) throw UsageError("--p0: um valor inicial por parâmetro de --names");
    settings.lower = bound_list(args, "lower", settings.names.size());
    settings.upper = bound_list(args, "upper", settings.names.size());
    // One side is enough to make the fit bounded; the other may stay empty.
    const bool bounded = !settings.lower.empty() || !settings.upper.empty();
    // Without --method the default in the settings is left as it is, with or without bounds.
    if (args.has("method")) {
        const std::string method = args.get("method");
        if (method != "lm" && method != "trf") throw UsageError("--method: use lm ou trf");
        if (method == "lm" && bounded) throw UsageError("o método lm não aceita limites; use --method trf");
        settings.method = method == "lm" ? ve::FitMethod::lm : ve::FitMethod::trf;
    }
    if (args.has("maxfev")) {
        const long maxfev = args.get_int_or("maxfev", 0);
        // The upper test keeps the value within int, which makes the cast below exact.
        if (maxfev < 1 || maxfev > std::numeric_limits<int>::max()) throw UsageError("--maxfev deve ser positivo");
        settings.max_evaluations = static_cast<int>(maxfev);
    }
    const ve::ExpressionFit fit = ve::fit_expression(x, y, settings);
    Json out;
    out["labels"] = settings.names;
    out["popt"] = velorim::cli::json_array(fit.params);
    out["r2"] = velorim::cli::json_number(fit.r2);
    out["cost"] = velorim::cli::json_number(fit.cost);
    out["nfev"] = fit.nfev;
    velorim::cli::add_fit_report(out, fit.statistics);
    return out;
}

// Checks the file count and the choice of fit before loading, then runs the clip and baseline
// ahead of either kind of fit, so both work on the same processed signal.
int run_fit(const velorim::cli::CliArgs& args) {
    if (args.positional.size() != 1) throw UsageError("informe exatamente um arquivo");
    // Equal answers mean that both options were given or neither was; one test refuses both cases.
    if (args.has("model") == args.has("expr")) throw UsageError("use --model NOME ou --expr E (um dos dois)");
    velorim::experimental::ExperimentalEngine engine;
    engine.load_file(args.positional.front());
    auto [x, y] = engine.get_data_xy(args.get("x"), args.get("y"));
    velorim::experimental::SignalChainSettings chain;
    velorim::cli::read_clip_and_baseline(args, chain);
    // x and y are moved from here; everything after this reads signal.
    const auto signal = velorim::cli::run_chain(std::move(x), std::move(y), chain);
    // The fit has to return before print_json runs, so a fit that throws writes no JSON to stdout.
    velorim::cli::print_json(args.has("model") ? catalogue_fit(signal.x, signal.y, args)
                                               : expression_fit(signal.x, signal.y, args));
    return 0;
}

const velorim::cli::CommandRegistration reg{{
    "fit", "ajusta um modelo do catálogo ou uma expressão a dois canais, depois do recorte e da baseline pedidos",
    "fit ARQUIVO --x C --y C [--clip a:b] [--baseline TEXTO [--lam L]] (--model NOME [--tl-robust] [--m M --M M --V V --beam R] | "
    "--expr E --names \"b1,b2\" --p0 \"v1,v2\" [--lower ... --upper ...] [--method lm|trf] [--maxfev N])",
    &run_fit,
    {velorim::cli::with_chain_options({"x", "y", "model", "m", "M", "V", "beam", "expr", "names", "p0", "lower",
                                       "upper", "method", "maxfev"}),
     {"tl-robust"}}}};

}  // namespace
