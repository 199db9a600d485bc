/*
 * Converts between the sidebar's controls and plain values: numbers, flags, text and lists one
 * way, a printable decimal the other. The control readers accept a null sidebar and answer it like
 * an absent control. Entries go through `text` first and then `decimal`, so `bounds` and
 * `optional_number` share one rule for what counts as a number. Nothing here keeps state between
 * calls.
 */
#include "ui/plot_ui_panel.h"

#include "base/error.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velorim::ui::panel_read {

std::optional<double> decimal(const QString& text) {
    const std::string s = text.trimmed().toStdString();
    if (s.empty()) return std::nullopt;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // `from_chars` takes a leading minus but no plus, so the plus is stepped over. A lone "+"
    // leaves an empty range and gives nothing.
    if (*first == '+') ++first;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // `from_chars` leaves `value` untouched when out of range, so `strtod` supplies the limit:
    // "1e999" gives infinity and "1e-999" gives 0.
    if (ec == std::errc::result_out_of_range && end == last) return std::strtod(s.c_str(), nullptr);
    // Requiring `end == last` turns away a number followed by other text, such as "1,5" or "2 m".
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

std::optional<int> whole(const QString& text) {
    const std::string s = text.trimmed().toStdString();
    if (s.empty()) return std::nullopt;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+') ++first;
    int value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Unlike in `decimal`, a number outside the range of `int` is refused here, since there is no
    // limit value to stand for it.
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

bool has(const SidebarUI* s, const char* name) { return s && s->control(QString::fromLatin1(name)); }

QString text(const SidebarUI* s, const char* name, const QString& fallback) {
    if (!s) return fallback;
    const QVariant v = s->value(QString::fromLatin1(name));
    // Only an invalid variant brings the fallback; an entry that is present but blank returns its
    // empty text.
    return v.isValid() ? v.toString() : fallback;
}

double slider(const SidebarUI* s, const char* name, double fallback) {
    auto* control = s ? s->control<controls::Slider>(QString::fromLatin1(name)) : nullptr;
    return control ? control->get() : fallback;
}

bool ticked(const SidebarUI* s, const char* name, bool fallback) {
    auto* control = s ? s->control<controls::CheckBox>(QString::fromLatin1(name)) : nullptr;
    return control ? control->get() != 0 : fallback;
}

std::array<double, 4> bounds(const SidebarUI* s, const std::array<const char*, 4>& names,
                             const std::array<double, 4>& fallback) {
    std::array<double, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto v = decimal(text(s, names[i]));
        if (!v) return fallback;
        out[i] = *v;
    }
    return out;
}

std::vector<std::string> split_trimmed(const QString& text, QChar sep) {
    std::vector<std::string> out;
    for (const QString& piece : text.split(sep)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty()) out.push_back(t.toStdString());
    }
    return out;
}

std::string utf8(const QString& text) { return text.toStdString(); }

// Takes the digits and exponent from scientific notation and places the point itself. 1500 becomes
// "1.5e+03", digits "15" and exponent 3, hence "1500.0"; 0.05 has digits "5" and exponent -2,
// hence "0.05". Below 1e-4 and from 1e16 up the exponent stays, as in "1e-05".
QString shortest_repr(double v) {
    if (std::isnan(v)) return QStringLiteral("nan");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buf[64];
    // Without a precision, `to_chars` writes the fewest digits that read back exactly. The longest
    // double needs 24 characters, so the buffer cannot run out.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, end);
    const auto epos = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + epos + 1);
    std::string mantissa = sci.substr(0, epos);
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }
    std::string out;
    if (exponent >= -4 && exponent < 16) {
        if (exponent < 0) {
            out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
            out = digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
                  digits.substr(static_cast<std::size_t>(exponent) + 1);
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += e;
    }
    return QString::fromStdString((negative ? "-" : "") + out);
}

std::optional<double> optional_number(const SidebarUI* s, const char* name, const char* what) {
    const QString raw = text(s, name).trimmed();
    if (raw.isEmpty()) return std::nullopt;
    const auto v = decimal(raw);
    if (!v) throw Error(std::string("Valor inválido para ") + what + ": \"" + utf8(raw) + "\".");
    return v;
}

}  // namespace velorim::ui::panel_read
