/*
 * Limits sample counts, checks drawing input and prepares evaluated values for the artists. The
 * checks throw before sampling starts, whereas drawable_surface runs on the finished values.
 */
#include "plot/grid_values.h"

#include "figure/colormap.h"
#include "base/error.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velorim::plot {

namespace {

constexpr int kMinGridSide = 2;
constexpr int kMaxGridSide = 2000;
constexpr int kMaxCurveSamples = 10'000'000;

}  // namespace

std::size_t grid_side(int res) {
    if (res > kMaxGridSide)
        throw Error("Resolução de " + std::to_string(res) + " pontos por lado acima do máximo de " +
                    std::to_string(kMaxGridSide) + ".");
    // Clamping precedes the cast, because a negative int would wrap to a huge size_t; -5 becomes
    // 2.
    return static_cast<std::size_t>(std::max(res, kMinGridSide));
}

std::size_t curve_samples(int res) {
    if (res > kMaxCurveSamples)
        throw Error("Resolução de " + std::to_string(res) + " pontos acima do máximo de " +
                    std::to_string(kMaxCurveSamples) + ".");
    return res > 0 ? static_cast<std::size_t>(res) : 0;
}

// The lookup is made only for its refusal of unknown names; its result is dropped.
void require_colormap(const std::string& name) { figure::colormap(name); }

void require_finite_window(double lo, double hi, const char* axis) {
    if (!std::isfinite(lo) || !std::isfinite(hi))
        throw Error(std::string("Limites inválidos: ") + axis + "min e " + axis + "max precisam ser números finitos.");
}

// Works in place on its own copy. An empty grid also throws, having no finite value.
std::vector<double> drawable_surface(std::vector<double> z) {
    bool any_finite = false;
    for (double& v : z) {
        if (std::isfinite(v))
            any_finite = true;
        else
            v = std::nan("");
    }
    if (!any_finite)
        throw NothingToDraw("a expressão não tem nenhum valor real finito na região escolhida.");
    return z;
}

std::vector<double> speeds(std::span<const double> u, std::span<const double> v) {
    std::vector<double> out(std::min(u.size(), v.size()));
    // hypot avoids overflow in the intermediate squares; (3, 4) gives 5.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::hypot(u[i], v[i]);
    return out;
}

}  // namespace velorim::plot
