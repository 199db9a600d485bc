#pragma once
// The catalogue of model functions fitted to measured signals. Every model returns a value for
// any real parameters: the guards on widths, times and abscissas are part of its definition.
#include "core/experimental/fitting/model_id.h"

#include <Eigen/Core>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velorim::experimental {

// A catalogue model as a value: evaluated as f(x, params) on any array. The full Shen model
// carries its bound geometry.
class ModelFunction {
public:
    explicit ModelFunction(ModelId id);
    static ModelFunction shen_full(const ShenGeometry& geometry);

    ModelId id() const { return id_; }
    const std::string& name() const;
    std::size_t param_count() const;
    const std::optional<ShenGeometry>& geometry() const { return geometry_; }

    // out[i] = f(x[i]; params); out has the size of x and does not overlap it, params at least
    // param_count() entries (velorim::Error otherwise).
    void eval(std::span<const double> x, std::span<const double> params, std::span<double> out) const;
    std::vector<double> operator()(std::span<const double> x, std::span<const double> params) const;

    // Analytic ∂f/∂p (one column per parameter) where the model has one: the exponentials, the
    // peak shapes, the oscillations, the power laws and the thermal-lens forms. The steps (sigmoid,
    // tanh, erf) keep the differences: from poor starts those lead the fit to the same place as the
    // reference does.
    bool has_jacobian() const;
    void jacobian(std::span<const double> x, std::span<const double> params, Eigen::Ref<Eigen::MatrixXd> jac) const;

    bool operator==(const ModelFunction&) const = default;

private:
    ModelId id_;
    std::optional<ShenGeometry> geometry_;
};

struct CatalogueEntry {
    std::string name;
    ModelId id;
    std::vector<std::string> labels;
};

// The 26 models in catalogue order (the order of the automatic search and of its ties).
const std::vector<CatalogueEntry>& catalogue();

std::string_view model_name(ModelId id);

// The catalogue model called `name`; the full Shen model comes with the default geometry.
std::optional<ModelFunction> model_by_name(std::string_view name);

// The labels of `count` parameters of the model called `name`: its own where it has them, "p0",
// "p1", … for any other name and past its last parameter.
std::vector<std::string> parameter_labels(std::string_view name, std::size_t count);

// The full Shen model with its geometry bound; M absent takes the value of m.
ModelFunction make_shen_full(double m = 1.0, std::optional<double> M = std::nullopt, double V = 1.0);

using Values = std::vector<double>;

Values m_linear(Samples x, double a, double b);
Values m_quadratic(Samples x, double a, double b, double c);
Values m_cubic(Samples x, double a, double b, double c, double d);
Values m_quartic(Samples x, double a, double b, double c, double d, double e);
Values m_exp_decay(Samples x, double A, double tau, double C);
Values m_exp_growth(Samples x, double A, double tau, double C);
Values m_double_exp(Samples x, double A1, double t1, double A2, double t2);
Values m_stretched_exp(Samples x, double A, double tau, double beta);
Values m_gaussian(Samples x, double A, double mu, double sigma);
Values m_double_gaussian(Samples x, double A1, double mu1, double s1, double A2, double mu2, double s2);
Values m_lognormal(Samples x, double A, double mu, double sigma);
Values m_lorentzian(Samples x, double A, double x0, double gamma);
Values m_double_lorentzian(Samples x, double A1, double x01, double g1, double A2, double x02, double g2);
Values m_pseudo_voigt(Samples x, double A, double x0, double sigma, double gamma, double eta);
Values m_sinusoidal(Samples x, double A, double omega, double phi, double C);
Values m_damped_osc(Samples x, double A, double tau, double omega, double phi, double C);
Values m_power_law(Samples x, double A, double n, double C);
Values m_sigmoid(Samples x, double A, double k, double x0);
Values m_tanh_func(Samples x, double A, double k, double x0, double C);
Values m_erf_func(Samples x, double A, double k, double x0, double C);
Values m_fano(Samples x, double A, double x0, double gamma, double q);
Values m_hill(Samples x, double A, double K, double n);
Values m_hyperbola(Samples x, double A, double B);
Values m_thermal_lens(Samples t, double I_p, double theta, double tc);
Values m_thermal_lens_offset(Samples t, double I_p, double theta, double tc, double C);
Values m_thermal_lens_shen_full(Samples t, double I0, double theta, double tc, double m, double M, double V);

}  // namespace velorim::experimental
