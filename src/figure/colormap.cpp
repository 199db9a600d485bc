/*
 * Reads the colour table from the Qt resource on first use and keeps it for the rest of the
 * program. Rows are grouped by map name into arrays of samples, which then become the Colormap
 * objects that lookups return by reference. A value is turned into a colour in two steps:
 * Normalize scales it by its bounds, then a Colormap clamps the result and interpolates between
 * neighbouring samples.
 */
#include "figure/colormap.h"
#include "base/excerpt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include <QFile>

#include "base/error.h"

namespace velorim::figure {
namespace {

constexpr const char* kColormapResource = ":/resources/data/colormaps.csv";

struct Catalogue {
    // In order of first appearance in the table, which the sorted `maps` cannot give.
    std::vector<std::string> names;
    std::map<std::string, Colormap, std::less<>> maps;
};

double parse_double(std::string_view text) {
    double v = 0.0;
    // Text that does not parse leaves v at 0. The program's locale plays no part, so the decimal
    // mark is a point.
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::vector<std::string_view> split_commas(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string_view::npos ? line.npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

Catalogue load_catalogue() {
    QFile file(kColormapResource);
    if (!file.open(QIODevice::ReadOnly))
        throw velorim::Error("Tabela de mapas de cores indisponível");
    const QByteArray bytes = file.readAll();
    std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));

    std::map<std::string, std::array<Rgb, Colormap::kEntries>, std::less<>> tables;
    Catalogue cat;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#' || line.starts_with("name,")) continue;
        auto fields = split_commas(line);
        // Rows with another field count or an index outside 0..255 are skipped, not reported.
        if (fields.size() != 5) continue;
        std::string name(fields[0]);
        int index = -1;
        std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), index);
        if (index < 0 || index >= Colormap::kEntries) continue;
        // Must come before the assignment below, whose operator[] inserts the name. A repeated
        // index overwrites the earlier row.
        if (!tables.contains(name)) cat.names.push_back(name);
        tables[name][static_cast<size_t>(index)] =
            Rgb{parse_double(fields[2]), parse_double(fields[3]), parse_double(fields[4])};
    }
    for (auto& [name, entries] : tables) cat.maps.emplace(name, Colormap(name, entries));
    return cat;
}

const Catalogue& catalogue() {
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const Catalogue cat = load_catalogue();
    return cat;
}

}  // namespace

Colormap::Colormap(std::string name, std::array<Rgb, kEntries> entries)
    : name_(std::move(name)), entries_(entries) {}

Rgb Colormap::at(double t) const {
    // Written as a negation so that NaN also lands here, before the cast to int.
    if (!(t > 0.0)) return entries_.front();
    if (t >= 1.0) return entries_.back();
    // For t = 0.5, pos is 127.5: i = 127, f = 0.5, the colour midway between entries 127 and 128.
    const double pos = t * (kEntries - 1);
    const int i = static_cast<int>(pos);
    const double f = pos - i;
    const Rgb& a = entries_[static_cast<size_t>(i)];
    const Rgb& b = entries_[static_cast<size_t>(std::min(i + 1, kEntries - 1))];
    return Rgb{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

QRgb Colormap::rgba(double t, double alpha) const {
    const Rgb c = at(t);
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return qRgba(byte(c.r), byte(c.g), byte(c.b), byte(alpha));
}

const Colormap& colormap(std::string_view name) {
    const auto& maps = catalogue().maps;
    auto it = maps.find(name);
    if (it == maps.end())
        throw velorim::Error("Mapa de cores desconhecido: '" + excerpt(name) + "'");
    return it->second;
}

const std::vector<std::string>& colormap_names() { return catalogue().names; }

void Normalize::set(double vmin, double vmax) {
    vmin_ = vmin;
    vmax_ = vmax;
    set_ = true;
}

void Normalize::autoscale_if_unset(std::span<const double> data) {
    if (set_) return;
    double lo = INFINITY, hi = -INFINITY;
    for (double v : data) {
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Without finite values the bounds become 0..0 and still count as set, so later calls change
    // nothing.
    if (lo > hi) lo = hi = 0.0;
    set(lo, hi);
}

double Normalize::operator()(double v) const {
    if (!(vmax_ > vmin_)) return 0.0;
    // Not clamped: with bounds 2..6, 5 gives 0.75 and 8 gives 1.5, which Colormap::at takes as its
    // last entry.
    return (v - vmin_) / (vmax_ - vmin_);
}

}  // namespace velorim::figure
