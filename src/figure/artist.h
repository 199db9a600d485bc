#pragma once
// The base of everything drawn on an axes. To add an artist kind: derive from Artist, implement
// draw() (device pixels through ctx and axes()->project()), and override what applies:
// data_limits() to take part in autoscale, contains() for hit tests (device pixels, using the
// geometry of the last draw), extent() for the tight bounding box, draw_legend_handle() to show
// up in legends. Add it with Axes::add(std::make_shared<YourArtist>(...)).
// Artists are shared: a holder keeps a std::shared_ptr; after the axes is cleared or destroyed
// the artist is detached (axes() == nullptr) and remove() does nothing.
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "figure/render_context.h"

namespace velorim::figure {

class Axes;

// Where an artist's coordinates live.
enum class Coords { Data, AxesFraction, FigureFraction };

// Data bounds an artist contributes to autoscale. Non-finite values never enter.
struct DataLimits {
    double xmin = std::numeric_limits<double>::infinity();
    double xmax = -std::numeric_limits<double>::infinity();
    double ymin = std::numeric_limits<double>::infinity();
    double ymax = -std::numeric_limits<double>::infinity();
    // The smallest positive values, which bound a log axis.
    double xminpos = std::numeric_limits<double>::infinity();
    double yminpos = std::numeric_limits<double>::infinity();
    // Margins do not cross these edges (images, contours, bars at zero).
    bool sticky_x = false;
    bool sticky_y = false;

    bool has_x() const { return xmin <= xmax; }
    bool has_y() const { return ymin <= ymax; }
    void add_x(double x);
    void add_y(double y);
    void add(double x, double y) { add_x(x); add_y(y); }
    void merge(const DataLimits& other);
};

class Artist : public std::enable_shared_from_this<Artist> {
public:
    Artist() = default;
    Artist(const Artist&) = delete;
    Artist& operator=(const Artist&) = delete;
    virtual ~Artist() = default;

    virtual void draw(RenderContext& ctx) = 0;
    virtual DataLimits data_limits() const { return {}; }
    // True when the device point lies on the artist, within pick_radius_pt where it applies.
    virtual bool contains(QPointF device_px, double dpi) const;
    // Device-pixel box of what draw() painted last (empty when nothing was drawn).
    virtual QRectF extent() const { return last_extent_; }
    virtual bool has_legend_handle() const { return false; }
    virtual void draw_legend_handle(RenderContext& ctx, const QRectF& box) const {}
    // A short kind name ("line", "text", "legend", ...), for callers that tell artists apart.
    virtual std::string kind() const = 0;

    double zorder() const { return zorder_; }
    void set_zorder(double z) { zorder_ = z; }
    double alpha() const { return alpha_; }
    void set_alpha(double a);
    bool visible() const { return visible_; }
    void set_visible(bool v) { visible_ = v; }
    const std::string& label() const { return label_; }
    void set_label(std::string label) { label_ = std::move(label); }
    bool clip_on() const { return clip_on_; }
    void set_clip_on(bool on) { clip_on_ = on; }
    bool pickable() const { return pickable_; }
    void set_pickable(bool on) { pickable_ = on; }
    double pick_radius_pt() const { return pick_radius_pt_; }
    void set_pick_radius_pt(double r) { pick_radius_pt_ = r; pickable_ = true; }

    Axes* axes() const { return axes_; }
    // Takes the artist out of its axes; does nothing when it is already detached.
    void remove();
    std::uint64_t insertion_order() const { return order_; }

protected:
    void set_last_extent(const QRectF& r) { last_extent_ = r; }
    // Clips the painter to the axes box when clip_on() (call inside a save/restore).
    void apply_clip(RenderContext& ctx) const;

private:
    friend class Axes;
    Axes* axes_ = nullptr;
    std::uint64_t order_ = 0;
    double zorder_ = 2.0;
    double alpha_ = 1.0;
    bool visible_ = true;
    bool clip_on_ = true;
    bool pickable_ = false;
    double pick_radius_pt_ = 5.0;
    std::string label_;
    QRectF last_extent_;
};

}  // namespace velorim::figure
