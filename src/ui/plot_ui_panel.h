#pragma once
// Reading the control panel by name with the value used when the panel lacks the control, and
// the locale-independent number readers of the workspace.
#include "ui/sidebar_ui.h"

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace velorim::ui::panel_read {

// A decimal number written in full ("1.5", " -2e3 ", "inf"); nothing for anything else.
std::optional<double> decimal(const QString& text);
// A whole number ("3", " +2 "); nothing for "2.5" or text.
std::optional<int> whole(const QString& text);

// The filters of every dialog that opens measurement files.
inline constexpr const char* DATA_FILE_FILTERS = "Dados (*.txt *.csv *.dat *.xlsx *.xls);;Todos (*.*)";

// The full Shen geometry when the panel's m or V entry is empty or no number.
inline constexpr double DEFAULT_GEOMETRY_M = 1.0;
inline constexpr double DEFAULT_GEOMETRY_V = 1.5;

// Text of an entry, combo box or text box; `fallback` when absent.
QString text(const SidebarUI* s, const char* name, const QString& fallback = {});
bool has(const SidebarUI* s, const char* name);
double slider(const SidebarUI* s, const char* name, double fallback);
bool ticked(const SidebarUI* s, const char* name, bool fallback = false);
// An optional number: empty text is none; text that is no number is a velorim::Error naming `what`.
std::optional<double> optional_number(const SidebarUI* s, const char* name, const char* what);
// The four bounds of `names`; all four `fallback` when any does not parse.
std::array<double, 4> bounds(const SidebarUI* s, const std::array<const char*, 4>& names,
                             const std::array<double, 4>& fallback);

// Cut at `sep`, trim each piece, drop the empty ones.
std::vector<std::string> split_trimmed(const QString& text, QChar sep);
std::string utf8(const QString& text);

// The shortest decimal that reads back to `v`, with ".0" after a whole number.
QString shortest_repr(double v);

}  // namespace velorim::ui::panel_read
