/*
 * Ties each model id to its name, kernel, optional Jacobian, optional starting-guess rule and
 * parameter labels in one constant array. The array is built at compile time, and three checks run
 * over it there, so a misplaced row, a missing label or a repeated name stops the build. Lookup by
 * id is then plain indexing, which holds only because row order equals enumerator order. The
 * accessors at the end hand out views of this array, and they stay valid for the whole run.
 */
#include "core/experimental/fitting/model_table.h"

#include <algorithm>
#include <cmath>

namespace velorim::experimental {

namespace {

using namespace kernels;
using B = GuessBasis;
using G = GuessValues;

// Derives the count from the number of arguments, so it cannot drift from the list: labels("A",
// "τ", "C") gives count 3 and leaves the remaining slots as empty views. More names than the array
// has slots do not compile.
template <class... Names>
constexpr ParameterLabels labels(Names... names) {
    return {{std::string_view(names)...}, sizeof...(names)};
}

// Guess values must follow the label order of their row, since both index the same p; the build
// checks do not compare the two. Double models split one estimate: a = 10, mu = 5, s = 2 start the
// double Gaussian at {6, 3, 1.4, 4, 7, 1.4}, two distinct peaks whose heights add up to a. The
// log-normal μ is a logarithm, so its guess takes |mu| with a floor of 1e-10: mu = 0 gives about
// -23.03 instead of minus infinity.
constexpr std::array<ModelRow, kModelCount> kRows = {{
    {ModelId::linear, "Linear", k_linear, nullptr,
     [](const B& b) -> G { return {1.0, b.y_mean}; }, labels("a", "b")},
    {ModelId::quadratic, "Quadrático", k_quadratic, nullptr,
     [](const B& b) -> G { return {0.0, 1.0, b.y_mean}; }, labels("a", "b", "c")},
    {ModelId::cubic, "Cúbico", k_cubic, nullptr,
     [](const B& b) -> G { return {0.0, 0.0, 1.0, b.y_mean}; }, labels("a", "b", "c", "d")},
    {ModelId::quartic, "Quártico", k_quartic, nullptr,
     [](const B& b) -> G { return {0.0, 0.0, 0.0, 1.0, b.y_mean}; }, labels("a", "b", "c", "d", "e")},
    {ModelId::exp_decay, "Exp. Decaimento", k_exp_decay, j_exp_decay,
     [](const B& b) -> G { return {b.a, b.tau, b.c}; }, labels("A", "τ", "C")},
    {ModelId::exp_growth, "Exp. Crescimento", k_exp_growth, j_exp_growth,
     [](const B& b) -> G { return {b.a, b.tau, b.c}; }, labels("A", "τ", "C")},
    {ModelId::double_exp, "Duplo Exponencial", k_double_exp, j_double_exp,
     [](const B& b) -> G { return {0.6 * b.a, 0.5 * b.tau, 0.4 * b.a, 2.0 * b.tau}; }, labels("A1", "τ1", "A2", "τ2")},
    {ModelId::stretched_exp, "Exp. Esticada (KWW)", k_stretched_exp, j_stretched_exp,
     [](const B& b) -> G { return {b.a, b.tau, 1.0}; }, labels("A", "τ", "β")},
    {ModelId::gaussian, "Gaussiano", k_gaussian, j_gaussian,
     [](const B& b) -> G { return {b.a, b.mu, b.s}; }, labels("A", "μ", "σ")},
    {ModelId::double_gaussian, "Duplo Gaussiano", k_double_gaussian, j_double_gaussian,
     [](const B& b) -> G { return {0.6 * b.a, b.mu - b.s, 0.7 * b.s, 0.4 * b.a, b.mu + b.s, 0.7 * b.s}; },
     labels("A1", "μ1", "σ1", "A2", "μ2", "σ2")},
    {ModelId::lognormal, "Log-Normal", k_lognormal, j_lognormal,
     [](const B& b) -> G { return {b.a, std::log(std::max(std::abs(b.mu), 1e-10)), b.s}; }, labels("A", "μ", "σ")},
    {ModelId::lorentzian, "Lorentziano", k_lorentzian, j_lorentzian,
     [](const B& b) -> G { return {b.a, b.mu, b.s}; }, labels("A", "x0", "γ")},
    {ModelId::double_lorentzian, "Duplo Lorentziano", k_double_lorentzian, j_double_lorentzian,
     [](const B& b) -> G { return {0.6 * b.a, b.mu - b.s, 0.5 * b.s, 0.4 * b.a, b.mu + b.s, 0.5 * b.s}; },
     labels("A1", "x01", "γ1", "A2", "x02", "γ2")},
    {ModelId::pseudo_voigt, "Pseudo-Voigt", k_pseudo_voigt, j_pseudo_voigt,
     [](const B& b) -> G { return {b.a, b.mu, b.s, b.s, 0.5}; }, labels("A", "x0", "σ", "γ", "η")},
    {ModelId::sinusoidal, "Senoidal", k_sinusoidal, j_sinusoidal,
     [](const B& b) -> G { return {b.a / 2.0, b.omega, 0.0, b.y_mean}; }, labels("A", "ω", "φ", "C")},
    {ModelId::damped_osc, "Oscilação Amortecida", k_damped_osc, j_damped_osc,
     [](const B& b) -> G { return {b.a, b.tau, b.omega, 0.0, b.c}; }, labels("A", "τ", "ω", "φ", "C")},
    {ModelId::power_law, "Lei de Potência", k_power_law, j_power_law,
     [](const B& b) -> G { return {b.a, 1.0, b.c}; }, labels("A", "n", "C")},
    {ModelId::sigmoid, "Sigmoide", k_sigmoid, nullptr,
     [](const B& b) -> G { return {b.a, 1.0 / b.delta, b.x_mean}; }, labels("A", "k", "x0")},
    {ModelId::tanh_func, "Tangente Hiperbólica", k_tanh_func, nullptr,
     [](const B& b) -> G { return {b.a / 2.0, 1.0 / b.delta, b.x_mean, b.y_mean}; }, labels("A", "k", "x0", "C")},
    {ModelId::erf_func, "Função Erro (Erf)", k_erf_func, nullptr,
     [](const B& b) -> G { return {b.a / 2.0, 1.0 / b.delta, b.x_mean, b.y_mean}; }, labels("A", "k", "x0", "C")},
    {ModelId::fano, "Fano", k_fano, j_fano,
     [](const B& b) -> G { return {b.a, b.mu, b.s, 1.0}; }, labels("A", "x0", "γ", "q")},
    {ModelId::hill, "Hill (Cooperatividade)", k_hill, j_hill,
     [](const B& b) -> G { return {b.a, b.x_h_pos, 1.5}; }, labels("A", "K", "n")},
    {ModelId::hyperbola, "Hipérbole (Michaelis)", k_hyperbola, nullptr,
     [](const B& b) -> G { return {b.a, b.x_h_pos}; }, labels("A", "B")},
    {ModelId::thermal_lens, "Lente Térmica (Shen)", k_thermal_lens, j_thermal_lens,
     [](const B& b) -> G { return {b.i_est, b.theta_est, b.tc_est}; }, labels("I_p", "θ", "tc")},
    {ModelId::thermal_lens_offset, "Lente Térmica + Offset", k_thermal_lens_offset, j_thermal_lens_offset,
     [](const B& b) -> G { return {b.i_est, b.theta_est, b.tc_est, 0.0}; }, labels("I_p", "θ", "tc", "C")},
    {ModelId::thermal_lens_shen_full, kShenFullName, k_shen_full, j_shen_full, nullptr, labels("I₀", "θ", "tc")},
}};

// Swapping two rows, or leaving one out in the middle, makes some index i disagree with its id and
// fails the check. Without it model_row would return another model's row with no sign of trouble.
constexpr bool rows_follow_enumeration() {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (kRows[i].id != static_cast<ModelId>(i)) return false;
    }
    return true;
}

// Covers what every model must have; a null Jacobian or guess rule is legal and is not tested. A
// row left out at the end of the list is caught here too, because the array fills it with an empty
// name.
constexpr bool rows_complete() {
    for (const ModelRow& row : kRows) {
        if (row.name.empty() || row.kernel == nullptr) return false;
        // The count is bounded first because it is later used as an offset into the label array.
        if (row.labels.count == 0 || row.labels.count > kMaxModelParams) return false;
        for (std::size_t j = 0; j < kMaxModelParams; ++j) {
            // Slots below the count must be filled and those from the count on must be empty. With
            // count 3, an empty slot 1 fails, and so does text in slot 3.
            if (row.labels.names[j].empty() != (j >= row.labels.count)) return false;
        }
    }
    return true;
}

// model_by_name returns the first row that matches, so a second row with the same name could not
// be reached by name. Starting j at i + 1 compares each pair once, 325 pairs for 26 models.
constexpr bool names_unique() {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        for (std::size_t j = i + 1; j < kRows.size(); ++j) {
            if (kRows[i].name == kRows[j].name) return false;
        }
    }
    return true;
}

// These run during compilation and cost nothing at run time; a failure prints the text given here.
static_assert(rows_follow_enumeration(), "row i of the model table must describe ModelId i");
static_assert(rows_complete(), "every model needs a name, a kernel and one label per parameter");
static_assert(names_unique(), "two models share a name");

}  // namespace

std::span<const ModelRow> model_rows() { return kRows; }

// The id is used as an index with no range check, so it must be one of the enumerators that have a
// row.
const ModelRow& model_row(ModelId id) { return kRows[static_cast<std::size_t>(id)]; }

}  // namespace velorim::experimental
