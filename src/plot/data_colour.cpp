#include "plot/plot_engine.h"

#include "figure/colors.h"

namespace velorim::plot {

namespace {

// A colour is reddish when red is strong and both others weak (all strict).
constexpr double kRedAbove = 0.6;
constexpr double kGreenBelow = 0.35;
constexpr double kBlueBelow = 0.35;

}  // namespace

std::optional<std::string> PlotEngine::_safe_data_color(std::optional<std::string_view> color,
                                                         std::string_view fallback) {
    if (!color || color->empty()) return std::nullopt;
    const auto rgb = figure::try_parse_color(*color);
    if (rgb) {
        const double r = rgb->red() / 255.0, g = rgb->green() / 255.0, b = rgb->blue() / 255.0;
        if (r > kRedAbove && g < kGreenBelow && b < kBlueBelow) return std::string(fallback);
    }
    return std::string(*color);
}

}  // namespace velorim::plot
