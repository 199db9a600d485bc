/*
 * Draws a grid of samples as a colour-mapped image stretched over a data rectangle. The norm and
 * colormap turn each sample into a pixel of a cached image with one pixel per sample, and draw
 * scales that image onto the projected rectangle. Panning or resizing thus reuses the pixels,
 * while a change of colour limits, alpha or colormap rebuilds them at the next painted draw.
 */
#include "figure/image.h"

#include <cmath>

#include "figure/axes.h"

namespace velorim::figure {

ImageArtist::ImageArtist(std::vector<double> z, size_t rows, size_t cols, double xmin, double xmax, double ymin,
                         double ymax, const ImageProps& props)
    : ScalarMappable(props.cmap, props.norm), z_(std::move(z)), rows_(rows), cols_(cols), xmin_(xmin), xmax_(xmax),
      ymin_(ymin), ymax_(ymax) {
    // Samples that don't fill rows × cols leave an empty grid: draw returns early, and
    // sample_color, which does no range check, has no valid index.
    if (z_.size() != rows_ * cols_) rows_ = cols_ = 0;
    norm()->autoscale_if_unset(z_);
    set_alpha(props.alpha);
    set_zorder(props.zorder);
}

QRgb ImageArtist::sample_color(size_t row, size_t col) const {
    const double v = z_[row * cols_ + col];
    if (!std::isfinite(v)) return qRgba(0, 0, 0, 0);
    return cmap().rgba((*norm())(v), alpha());
}

const QImage& ImageArtist::pixels() {
    const Normalize& n = *norm();
    // Colormaps are compared by address, the limits and alpha by value; these must cover whatever
    // sample_color depends on, or stale colours would be shown.
    if (!cache_.isNull() && cache_vmin_ == n.vmin() && cache_vmax_ == n.vmax() && cache_alpha_ == alpha() &&
        cache_cmap_ == &cmap())
        return cache_;
    cache_ = QImage(static_cast<int>(cols_), static_cast<int>(rows_), QImage::Format_ARGB32_Premultiplied);
    for (size_t i = 0; i < rows_; ++i) {
        // Image rows run downwards; the first grid row goes to the bottom.
        auto* line = reinterpret_cast<QRgb*>(cache_.scanLine(static_cast<int>(rows_ - 1 - i)));
        for (size_t j = 0; j < cols_; ++j) {
            const QRgb c = sample_color(i, j);
            // The image format stores colours already multiplied by alpha; at half alpha a plain
            // red of 255 must be written as about 128.
            line[j] = qPremultiply(c);
        }
    }
    cache_vmin_ = n.vmin();
    cache_vmax_ = n.vmax();
    cache_alpha_ = alpha();
    cache_cmap_ = &cmap();
    return cache_;
}

void ImageArtist::draw(RenderContext& ctx) {
    set_last_extent({});
    if (axes() == nullptr || rows_ == 0 || cols_ == 0) return;
    const QPointF a = axes()->project(xmin_, ymax_);
    const QPointF b = axes()->project(xmax_, ymin_);
    const QRectF target = QRectF(a, b).normalized();
    // A rectangle with a non-finite corner has no place on the device (QPainter crashes on it).
    if (!std::isfinite(target.left()) || !std::isfinite(target.right()) || !std::isfinite(target.top()) ||
        !std::isfinite(target.bottom()))
        return;
    // The extent counts just the part inside the axes, but drawImage below still gets the full
    // target, since shrinking it would squeeze the whole image into the visible part.
    QRectF shown = target;
    if (clip_on()) shown = target.intersected(axes()->device_box());
    set_last_extent(shown);
    ctx.add_extent(shown);
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    apply_clip(ctx);
    // Without smoothing each sample stays a flat cell instead of blending into its neighbours.
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A flipped axis maps the rectangle mirrored; drawImage wants the source mirrored likewise.
    const bool flip_x = a.x() > b.x(), flip_y = a.y() > b.y();
    const QImage& img = pixels();
    if (flip_x || flip_y) p->drawImage(target, img.mirrored(flip_x, flip_y));
    else p->drawImage(target, img);
    p->restore();
}

DataLimits ImageArtist::data_limits() const {
    DataLimits lim;
    lim.add(xmin_, ymin_);
    lim.add(xmax_, ymax_);
    lim.sticky_x = lim.sticky_y = true;
    return lim;
}

std::shared_ptr<ImageArtist> imshow(Axes& axes, std::vector<double> z, size_t rows, size_t cols, double xmin,
                                    double xmax, double ymin, double ymax, const ImageProps& props) {
    return axes.add(std::make_shared<ImageArtist>(std::move(z), rows, cols, xmin, xmax, ymin, ymax, props));
}

}  // namespace velorim::figure
