/*
 * Turns colour texts into QColor values and back. A text is trimmed, then read as hex digits if it
 * starts with '#', otherwise lowercased and looked up among the transparent keywords and the name
 * table. The non-throwing parser does this work, and the throwing one only adds the error message.
 * The name table and the default cycle are built on first use and shared from then on.
 */
#include "figure/colors.h"
#include "base/excerpt.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "base/error.h"

namespace velorim::figure {

namespace {

const char* const kCss4Resource = ":/resources/data/css4_colors.tsv";
const char* const kTab10[10] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

const std::unordered_map<std::string, QColor>& css4_table() {
    static const std::unordered_map<std::string, QColor> table = [] {
        std::unordered_map<std::string, QColor> t;
        QFile file(kCss4Resource);
        // If the resource does not open, the table stays empty: names are then unknown, while hex
        // codes and "none" still parse.
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream in(&file);
            while (!in.atEnd()) {
                const QString line = in.readLine().trimmed();
                if (line.isEmpty() || line.startsWith('#')) {
                    continue;
                }
                const QStringList parts = line.split('\t');
                if (parts.size() == 2) {
                    // Keys are lowercased to match the lookup in try_parse_color; emplace keeps
                    // the first of two equal names.
                    t.emplace(parts[0].trimmed().toLower().toStdString(),
                              QColor(parts[1].trimmed()));
                }
            }
        }
        return t;
    }();
    return table;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<QColor> parse_hex(std::string_view s) {
    // The two accepted lengths are '#' plus three or four digit pairs, so s[i + 1] stays in range.
    // "#1f77b4" gives 31, 119, 180 and keeps the preset alpha of 255.
    if (s.size() != 7 && s.size() != 9) {
        return std::nullopt;
    }
    int v[4] = {0, 0, 0, 255};
    for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        const int hi = hex_digit(s[i]);
        const int lo = hex_digit(s[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        v[k] = hi * 16 + lo;
    }
    return QColor(v[0], v[1], v[2], v[3]);
}

}  // namespace

std::optional<QColor> try_parse_color(std::string_view text) {
    std::string s(text);
    // The unsigned char parameter matters: std::isspace is undefined for negative char values,
    // which UTF-8 bytes can be.
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), [](unsigned char c) { return !std::isspace(c); }));
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.pop_back();
    }
    if (s.empty()) {
        return std::nullopt;
    }
    if (s[0] == '#') {
        return parse_hex(s);
    }
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s == "none" || s == "transparent") {
        // A valid result with zero alpha, distinct from the nullopt given for empty or unknown
        // text.
        return QColor(0, 0, 0, 0);
    }
    const auto& table = css4_table();
    const auto it = table.find(s);
    if (it == table.end()) {
        return std::nullopt;
    }
    return it->second;
}

QColor parse_color(std::string_view text) {
    if (auto c = try_parse_color(text)) {
        return *c;
    }
    throw velorim::Error("Cor inválida: \"" + excerpt(text) +
                         "\" (use um nome de cor como \"navy\" ou um código \"#rrggbb\")");
}

std::string to_hex(const QColor& color) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "#";
    // Alpha is left out, so a translucent colour does not survive a round trip through this text.
    for (int v : {color.red(), color.green(), color.blue()}) {
        out += digits[(v >> 4) & 15];
        out += digits[v & 15];
    }
    return out;
}

QColor with_alpha(QColor color, double alpha) {
    // Catches NaN, which std::clamp would pass through; infinities also count as opaque here.
    if (!std::isfinite(alpha)) {
        alpha = 1.0;
    }
    // Scales the colour's own alpha instead of replacing it: 0.5 on a colour already at 0.5 gives
    // about 0.25.
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0) * color.alphaF()));
    return color;
}

const std::array<QColor, 10>& default_cycle() {
    static const std::array<QColor, 10> cycle = [] {
        std::array<QColor, 10> c;
        for (int i = 0; i < 10; ++i) {
            c[i] = QColor(kTab10[i]);
        }
        return c;
    }();
    return cycle;
}

}  // namespace velorim::figure
