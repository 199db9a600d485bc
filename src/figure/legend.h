#pragma once
// The legend of an axes: a handle and a text per entry in a (rounded) frame placed at one of the
// eleven locations; "best" picks the standard spot that covers the least drawn data.
#include <QColor>
#include <string>
#include <vector>

#include "figure/artist.h"

namespace velorim::figure {

// Location names, in code order 0..10.
extern const std::vector<std::string> kLegendLocations;
int legend_location_code(const std::string& name);  // -1 when unknown

struct LegendOptions {
    std::string loc = "best";
    double fontsize_pt = 10.0;
    QColor text_color = Qt::black;
    QColor facecolor = Qt::white;
    QColor edgecolor = QColor(0xcc, 0xcc, 0xcc);
    double framealpha = 0.8;
    bool frameon = true;
    bool shadow = false;
    bool fancybox = true;
};

class Legend : public Artist {
public:
    Legend(std::vector<Artist*> handles, std::vector<std::string> texts, const LegendOptions& opts);

    void draw(RenderContext& ctx) override;
    bool contains(QPointF device_px, double dpi) const override;
    std::string kind() const override { return "legend"; }

    const std::vector<std::string>& texts() const { return texts_; }
    const std::vector<Artist*>& handles() const { return handles_; }
    LegendOptions& options() { return opts_; }
    const LegendOptions& options() const { return opts_; }
    // Location code actually used at the last draw (for "best", the spot chosen).
    int chosen_location() const { return chosen_; }
    QRectF box() const { return box_; }
    // Frame size in device pixels for this context.
    QSizeF measure(RenderContext& ctx) const;
    // Drops handles that are no longer in the axes.
    void forget(const Artist* artist);

private:
    std::vector<Artist*> handles_;
    std::vector<std::shared_ptr<Artist>> keep_alive_;  // handles given from outside the axes
    std::vector<std::string> texts_;
    LegendOptions opts_;
    int chosen_ = 1;
    QRectF box_;
};

}  // namespace velorim::figure
