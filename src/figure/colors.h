#pragma once
// Colour texts: CSS4 names (the table compiled into the program's resources), "#rrggbb",
// "#rrggbbaa" and "none". An unknown text is a velorim::Error, never a silent black.
#include <QColor>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velorim::figure {

QColor parse_color(std::string_view text);
std::optional<QColor> try_parse_color(std::string_view text);
// "#rrggbb" in lower case.
std::string to_hex(const QColor& color);
QColor with_alpha(QColor color, double alpha);
// The default colour cycle (tab10), "#1f77b4" first.
const std::array<QColor, 10>& default_cycle();

}  // namespace velorim::figure
