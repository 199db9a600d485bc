// velorim-cli deconv: Raman peak deconvolution of two channels of a file.
#include "chain_options.h"
#include "core/experimental/experimental_engine.h"
#include "core/experimental/raman/peak_report.h"
#include "core/experimental/raman/raman.h"

namespace {

using velorim::cli::Json;
using velorim::cli::UsageError;

Json peaks_json(const std::vector<velorim::experimental::PeakReport>& report) {
    using velorim::cli::json_number;
    // Made an array explicitly, because a default Json is null and an empty report would print as
    // null instead of [].
    Json peaks = Json::array();
    for (const auto& p : report) {
        // A braced list whose items are all pairs starting with a string becomes a JSON object,
        // not an array. A standard error that is NaN prints as null.
        Json errors = {{"centre", json_number(p.centre.standard_error)},
                       {"fwhm", json_number(p.fwhm.standard_error)},
                       {"height", json_number(p.height.standard_error)},
                       {"area", json_number(p.area.standard_error)}};
        peaks.push_back({{"centre", json_number(p.centre.value)},
                         {"fwhm", json_number(p.fwhm.value)},
                         {"height", json_number(p.height.value)},
                         {"area", json_number(p.area.value)},
                         {"stderr", std::move(errors)}});
    }
    return peaks;
}

// Loads two channels of one file, applies the requested clip and baseline, fits the peaks and
// prints parameters, curves and a report for each peak. --peaks and --shape are read before the
// file is loaded; the channel names and chain options are read after it.
int run_deconv(const velorim::cli::CliArgs& args) {
    if (args.positional.size() != 1) throw UsageError("informe exatamente um arquivo");
    const double peaks = args.get_double_or("peaks", 2.0);
    const std::string shape = args.get_or("shape", "Lorentziano");

    velorim::experimental::ExperimentalEngine engine;
    engine.load_file(args.positional.front());
    auto [x, y] = engine.get_data_xy(args.get("x"), args.get("y"));
    velorim::experimental::SignalChainSettings chain;
    velorim::cli::read_clip_and_baseline(args, chain);
    // x and y are moved from here and must not be used again; the fit and the report both work on
    // signal.
    const auto signal = velorim::cli::run_chain(std::move(x), std::move(y), chain);
    const auto result = velorim::experimental::raman_deconvolution(signal.x, signal.y, peaks, shape);

    Json out;
    out["popt"] = velorim::cli::json_array(result.params);
    out["r2"] = velorim::cli::json_number(result.r2);
    out["labels"] = result.labels;
    out["total"] = velorim::cli::json_array(result.total);
    Json components = Json::array();
    // Each component is its own array, so "components" is an array of arrays, and stays [] if
    // there are none.
    for (const auto& c : result.components) components.push_back(velorim::cli::json_array(c));
    out["components"] = std::move(components);
    // The report gets the same processed signal and shape as the fit, so its errors refer to the
    // data that were fitted.
    out["peaks"] = peaks_json(velorim::experimental::deconvolution_peak_report(signal.x, signal.y, result, shape));
    velorim::cli::print_json(out);
    return 0;
}

const velorim::cli::CommandRegistration registration{{
    "deconv",
    "deconvolução Raman: ajusta N picos (1 a 8) de uma forma (\"Lorentziano\", \"Gaussiano\", "
    "\"Pseudo-Voigt\") ao par de canais, com limites, depois do recorte e da baseline pedidos; mostra parâmetros, R², rótulos, curva total e componentes",
    "deconv ARQUIVO --x C --y C [--clip a:b] [--baseline TEXTO [--lam L]] [--peaks N] [--shape S]",
    &run_deconv,
    {velorim::cli::with_chain_options({"x", "y", "peaks", "shape"}), {}},
}};

}  // namespace
