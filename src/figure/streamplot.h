#pragma once
// Streamlines drawn with a direction arrow halfway along each, one colour or coloured by a value
// array through a colour map.
#include <optional>
#include <string>
#include <vector>

#include "figure/artist.h"
#include "figure/scalar_mappable.h"
#include "figure/streamlines.h"

namespace velorim::figure {

class Axes;

struct StreamplotProps {
    double density = 1.0;
    double linewidth_pt = 1.5;
    std::string color = "#1f77b4";  // used when no value array is given
    std::string cmap = "viridis";
    SharedNormalize norm;
    double arrowsize = 1.0;
    double alpha = 1.0;
    double zorder = 2.0;
};

class Streamplot : public Artist, public ScalarMappable {
public:
    // x, y: evenly spaced grid axes; u, v, values: row-major rows × cols (values may be empty).
    Streamplot(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& u,
               const std::vector<double>& v, const std::vector<double>& values, const StreamplotProps& props);

    void draw(RenderContext& ctx) override;
    DataLimits data_limits() const override;
    std::string kind() const override { return "streamplot"; }

    const std::vector<Streamline>& streamlines() const { return lines_; }
    // The one colour of every line, or nothing when they are coloured by value.
    std::optional<QColor> single_color() const { return by_value_ ? std::nullopt : std::optional<QColor>(color_); }
    double linewidth_pt() const { return linewidth_pt_; }

private:
    QColor color_at(const Streamline& line, size_t k) const;

    std::vector<Streamline> lines_;
    DataLimits limits_;
    QColor color_;
    bool by_value_;
    double linewidth_pt_, arrowsize_;
};

std::shared_ptr<Streamplot> streamplot(Axes& axes, const std::vector<double>& x, const std::vector<double>& y,
                                       const std::vector<double>& u, const std::vector<double>& v,
                                       const std::vector<double>& values = {}, const StreamplotProps& props = {});

}  // namespace velorim::figure
