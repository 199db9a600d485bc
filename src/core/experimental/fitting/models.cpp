/*
 * Turns the model table into the interface the fits use: ModelFunction holds an id and, for the
 * full Shen model, a geometry, and looks up the kernel or Jacobian in the table at each call.
 * Sizes are checked here, before the spans become the raw pointers the kernels take. The m_
 * functions are shorthands that pack named arguments into a parameter list, evaluate once and
 * return a new vector. The catalogue is a copy of the table's names and labels in owning strings,
 * in the same order, so an id indexes either one.
 */
#include "core/experimental/fitting/models.h"

#include "core/experimental/fitting/model_table.h"
#include "base/error.h"

namespace velorim::experimental {

namespace {

// Sizes the result to x before evaluating, as eval demands. The braces' values live until the
// caller's full expression ends, so the span over them is valid during the call.
Values run(ModelId id, Samples x, std::initializer_list<double> params) {
    Values out(x.size());
    ModelFunction(id).eval(x, std::span<const double>(params.begin(), params.size()), out);
    return out;
}

}  // namespace

const std::vector<CatalogueEntry>& catalogue() {
    // Built on the first call and kept until the program ends; the language makes that first
    // initialisation safe when several threads arrive together. Callers may therefore keep the
    // returned reference.
    static const std::vector<CatalogueEntry> entries = [] {
        std::vector<CatalogueEntry> list;
        for (const ModelRow& row : model_rows()) {
            const ParameterLabels& labels = row.labels;
            // Copies only the first count labels; the table's array has a fixed length, and its
            // empty tail would otherwise show up as nameless parameters.
            list.push_back({std::string(row.name), row.id,
                            std::vector<std::string>(labels.names.begin(), labels.names.begin() + labels.count)});
        }
        return list;
    }();
    return entries;
}

std::string_view model_name(ModelId id) { return model_row(id).name; }

// Only the full Shen model gets a geometry; for the others it stays empty. Equality compares the
// geometry as well, so two full Shen models bound to different geometries are different values.
ModelFunction::ModelFunction(ModelId id) : id_(id) {
    if (id == ModelId::thermal_lens_shen_full) geometry_ = ShenGeometry{};
}

ModelFunction ModelFunction::shen_full(const ShenGeometry& geometry) {
    ModelFunction f(ModelId::thermal_lens_shen_full);
    // Replaces the default geometry that the constructor has just set.
    f.geometry_ = geometry;
    return f;
}

// Goes through the catalogue because a std::string reference is promised, and the table holds only
// string views.
const std::string& ModelFunction::name() const { return catalogue()[static_cast<std::size_t>(id_)].name; }

std::size_t ModelFunction::param_count() const { return model_row(id_).labels.count; }

void ModelFunction::eval(std::span<const double> x, std::span<const double> params, std::span<double> out) const {
    // Extra parameters are accepted and left to the kernel to ignore, but the output must match
    // the samples exactly. A Gaussian with 2 parameters throws; with 4 it runs, as it needs 3.
    if (params.size() < param_count() || out.size() != x.size()) {
        throw Error("O modelo \"" + name() + "\" recebeu parâmetros ou amostras em número incorreto.");
    }
    // For models without a geometry a default one fills the argument the common signature
    // requires. That temporary lives until the kernel returns, so passing it by reference is
    // sound.
    model_row(id_).kernel(x, params.data(), geometry_.value_or(ShenGeometry{}), out.data());
}

std::vector<double> ModelFunction::operator()(std::span<const double> x, std::span<const double> params) const {
    std::vector<double> out(x.size());
    eval(x, params, out);
    return out;
}

bool ModelFunction::has_jacobian() const { return model_row(id_).jacobian != nullptr; }

void ModelFunction::jacobian(std::span<const double> x, std::span<const double> p, Eigen::Ref<Eigen::MatrixXd> jac) const {
    // has_jacobian comes first so that a null function pointer is never called. Rows must equal
    // the sample count while columns may exceed the parameter count, which lets a caller pass a
    // wider matrix: 100 samples of a Gaussian accept 100×3 or 100×5, but not 99×3.
    if (!has_jacobian() || p.size() < param_count() || jac.rows() != static_cast<Eigen::Index>(x.size()) ||
        jac.cols() < static_cast<Eigen::Index>(param_count())) {
        throw Error("O modelo \"" + name() + "\" não tem derivadas analíticas para estes parâmetros.");
    }
    model_row(id_).jacobian(x, p.data(), geometry_.value_or(ShenGeometry{}), jac);
}

std::optional<ModelFunction> model_by_name(std::string_view name) {
    for (const ModelRow& row : model_rows()) {
        // The match is exact, case and accents included: "Gaussiano" is found, "gaussiano" gives
        // nullopt.
        if (row.name == name) return ModelFunction(row.id);
    }
    return std::nullopt;
}

std::vector<std::string> parameter_labels(std::string_view name, std::size_t count) {
    const std::optional<ModelFunction> model = model_by_name(name);
    // Points into the constant table, not into the local model, and is null for an unknown name.
    const ParameterLabels* own = model ? &model_row(model->id()).labels : nullptr;
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < count; ++i) {
        // "Gaussiano" with count 5 yields A, μ, σ, p3, p4: the fallback number is the parameter's
        // own position and does not restart at 0. With count 2 the list is just A, μ.
        labels.push_back(own && i < own->count ? std::string(own->names[i]) : std::string(1, 'p').append(std::to_string(i)));
    }
    return labels;
}

ModelFunction make_shen_full(double m, std::optional<double> M, double V) {
    // The braces fill the geometry by position, so m, M, V must stay in this order.
    return ModelFunction::shen_full({m, M.value_or(m), V});
}

// In this and the following wrappers the braces must list the values in the label order of the
// table row. They are all doubles, so a swapped pair would compile and give wrong values.
Values m_linear(Samples x, double a, double b) { return run(ModelId::linear, x, {a, b}); }
Values m_quadratic(Samples x, double a, double b, double c) { return run(ModelId::quadratic, x, {a, b, c}); }
Values m_cubic(Samples x, double a, double b, double c, double d) { return run(ModelId::cubic, x, {a, b, c, d}); }
Values m_quartic(Samples x, double a, double b, double c, double d, double e) {
    return run(ModelId::quartic, x, {a, b, c, d, e});
}
Values m_exp_decay(Samples x, double A, double tau, double C) { return run(ModelId::exp_decay, x, {A, tau, C}); }
Values m_exp_growth(Samples x, double A, double tau, double C) { return run(ModelId::exp_growth, x, {A, tau, C}); }
Values m_double_exp(Samples x, double A1, double t1, double A2, double t2) {
    return run(ModelId::double_exp, x, {A1, t1, A2, t2});
}
Values m_stretched_exp(Samples x, double A, double tau, double beta) {
    return run(ModelId::stretched_exp, x, {A, tau, beta});
}
Values m_gaussian(Samples x, double A, double mu, double sigma) { return run(ModelId::gaussian, x, {A, mu, sigma}); }
Values m_double_gaussian(Samples x, double A1, double mu1, double s1, double A2, double mu2, double s2) {
    return run(ModelId::double_gaussian, x, {A1, mu1, s1, A2, mu2, s2});
}
Values m_lognormal(Samples x, double A, double mu, double sigma) { return run(ModelId::lognormal, x, {A, mu, sigma}); }
Values m_lorentzian(Samples x, double A, double x0, double gamma) { return run(ModelId::lorentzian, x, {A, x0, gamma}); }
Values m_double_lorentzian(Samples x, double A1, double x01, double g1, double A2, double x02, double g2) {
    return run(ModelId::double_lorentzian, x, {A1, x01, g1, A2, x02, g2});
}
Values m_pseudo_voigt(Samples x, double A, double x0, double sigma, double gamma, double eta) {
    return run(ModelId::pseudo_voigt, x, {A, x0, sigma, gamma, eta});
}
Values m_sinusoidal(Samples x, double A, double omega, double phi, double C) {
    return run(ModelId::sinusoidal, x, {A, omega, phi, C});
}
Values m_damped_osc(Samples x, double A, double tau, double omega, double phi, double C) {
    return run(ModelId::damped_osc, x, {A, tau, omega, phi, C});
}
Values m_power_law(Samples x, double A, double n, double C) { return run(ModelId::power_law, x, {A, n, C}); }
Values m_sigmoid(Samples x, double A, double k, double x0) { return run(ModelId::sigmoid, x, {A, k, x0}); }
Values m_tanh_func(Samples x, double A, double k, double x0, double C) { return run(ModelId::tanh_func, x, {A, k, x0, C}); }
Values m_erf_func(Samples x, double A, double k, double x0, double C) { return run(ModelId::erf_func, x, {A, k, x0, C}); }
Values m_fano(Samples x, double A, double x0, double gamma, double q) { return run(ModelId::fano, x, {A, x0, gamma, q}); }
Values m_hill(Samples x, double A, double K, double n) { return run(ModelId::hill, x, {A, K, n}); }
Values m_hyperbola(Samples x, double A, double B) { return run(ModelId::hyperbola, x, {A, B}); }
Values m_thermal_lens(Samples t, double I_p, double theta, double tc) {
    return run(ModelId::thermal_lens, t, {I_p, theta, tc});
}
Values m_thermal_lens_offset(Samples t, double I_p, double theta, double tc, double C) {
    return run(ModelId::thermal_lens_offset, t, {I_p, theta, tc, C});
}
// Does not use run, which would evaluate with the default geometry. I0, θ and tc go in as
// parameters while m, M and V are bound to the model; M is a plain double here, so the fallback to
// m does not apply.
Values m_thermal_lens_shen_full(Samples t, double I0, double theta, double tc, double m, double M, double V) {
    Values out(t.size());
    make_shen_full(m, M, V).eval(t, std::initializer_list<double>{I0, theta, tc}, out);
    return out;
}

}  // namespace velorim::experimental
