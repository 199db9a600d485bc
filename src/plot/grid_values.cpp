#include "plot/grid_values.h"

#include "numerics/error.h"

#include <algorithm>
#include <cmath>

namespace velorim::plot {

namespace {

constexpr int kMinGridSide = 2;

}  // namespace

std::size_t grid_side(int res) { return static_cast<std::size_t>(std::max(res, kMinGridSide)); }

std::vector<double> drawable_surface(std::vector<double> z) {
    bool any_finite = false;
    for (double& v : z) {
        if (std::isfinite(v))
            any_finite = true;
        else
            v = std::nan("");
    }
    if (!any_finite)
        throw Error("Erro no cálculo 2D: a expressão não tem nenhum valor real finito na região escolhida.");
    return z;
}

std::vector<double> speeds(std::span<const double> u, std::span<const double> v) {
    std::vector<double> out(std::min(u.size(), v.size()));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::hypot(u[i], v[i]);
    return out;
}

}  // namespace velorim::plot
