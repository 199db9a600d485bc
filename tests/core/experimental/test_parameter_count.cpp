// A fit with more parameters than samples has no unique answer: every fit path refuses it.
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "core/experimental/raman/raman.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ve = velorim::experimental;

namespace {

const std::string kRefusal = "O modelo tem mais parâmetros do que amostras.";

std::string failure_of(const std::function<void()>& fit) {
    try {
        fit();
    } catch (const velorim::Error& e) {
        return e.what();
    }
    return "(sem erro)";
}

}  // namespace

TEST(ParameterCount, EveryFitPathRefusesMoreParametersThanSamples) {
    const std::vector<double> x3 = {1.0, 2.0, 3.0};
    const std::vector<double> y3 = {1.0, 3.0, 2.0};
    const std::vector<double> x2 = {0.001, 0.002};
    const std::vector<double> y2 = {1.0, 0.9};
    struct Case {
        const char* path;
        std::function<void()> fit;
    };
    const Case cases[] = {
        // Five parameters from three samples, through the named fit's solver.
        {"named fit", [&] { ve::_try(*ve::model_by_name("Pseudo-Voigt"), x3, y3, std::vector<double>{1, 2, 1, 1, 0.5}); }},
        // Eight pseudo-Voigt peaks: 40 parameters from three samples.
        {"deconvolution", [&] { ve::raman_deconvolution(x3, y3, 8, "Pseudo-Voigt"); }},
        {"thermal lens with offset", [&] { ve::fit_thermal_lens_robust(x3, y3, "Lente Térmica + Offset"); }},
        {"thermal lens", [&] { ve::fit_thermal_lens_robust(x2, y2, "Lente Térmica (Shen)"); }},
        {"full Shen", [&] { ve::fit_shen_full(x2, y2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string message = failure_of(c.fit);
        EXPECT_NE(message.find(kRefusal), std::string::npos) << message;
    }
    // The searches skip such models and the named fit yields nothing.
    EXPECT_FALSE(ve::apply_fit(x3, y3, "Pseudo-Voigt"));
}
