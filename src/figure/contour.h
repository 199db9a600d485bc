#pragma once
// Contour lines of a grid, coloured by level through a colour map (or all in one colour, with
// negative levels dashed), optionally labelled inline: the level's value written on the line,
// the line broken under it.
#include <QPointF>
#include <QSizeF>
#include <optional>
#include <string>
#include <vector>

#include "figure/artist.h"
#include "figure/marching_squares.h"
#include "figure/scalar_mappable.h"

namespace velorim::figure {

class Axes;

struct ContourProps {
    int n_levels = 7;                      // "about n" levels, when no explicit list is given
    std::vector<double> levels;            // explicit levels, ascending
    std::string cmap = "viridis";
    SharedNormalize norm;                  // empty: from the first to the last level
    std::string color;                     // one colour for every line instead of the map
    double linewidth_pt = 1.5;
    double alpha = 1.0;
    double zorder = 2.0;
};

struct ContourLabel {
    std::string text;
    QPointF position;      // device pixels, centre of the text
    double angle_deg = 0;  // as drawn, upright
    size_t level = 0;
    QSizeF size;           // device pixels, before the rotation
};

class ContourSet : public Artist, public ScalarMappable {
public:
    ContourSet(const GridData& grid, const ContourProps& props);

    void draw(RenderContext& ctx) override;
    DataLimits data_limits() const override;
    std::string kind() const override { return "contour"; }
    std::vector<double> boundaries() const override { return levels_; }

    // Labels every line long enough to hold one; texts are the levels' values.
    void clabel(double fontsize_pt = 10.0, bool inline_break = true);
    const std::vector<double>& levels() const { return levels_; }
    const std::vector<std::vector<Polyline>>& lines() const { return lines_; }
    const std::vector<std::string>& level_texts() const { return texts_; }
    QColor level_color(size_t level) const;
    // The labels placed by the last draw.
    const std::vector<ContourLabel>& drawn_labels() const { return drawn_labels_; }

private:
    std::vector<double> levels_;
    std::vector<std::vector<Polyline>> lines_;  // per level
    std::vector<std::string> texts_;
    DataLimits limits_;
    std::optional<QColor> single_color_;
    double linewidth_pt_;
    std::optional<double> label_size_pt_;
    bool inline_break_ = true;
    std::vector<ContourLabel> drawn_labels_;
};

std::shared_ptr<ContourSet> contour(Axes& axes, const GridData& grid, const ContourProps& props = {});

// The extreme finite values of a grid, or nothing when it has none.
std::optional<std::pair<double, double>> finite_range(const std::vector<double>& z);

}  // namespace velorim::figure
