/*
 * Paints the line drawing for an action name into a transparent square pixmap and returns it as an
 * icon. toolbar_icon finds the name in a table of drawing functions, sets up a painter and hands
 * it over, so the drawings inherit the ink colour, the stroke width and an empty brush. Each call
 * uses its own painter, so state that a drawing changes does not reach the next icon.
 */
#include "figure/widgets/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <iterator>
#include <map>

namespace velorim::figure {

namespace {

// The painter is not scaled, so one design unit is one pixel; changing this size alone would crop
// the drawings or leave a margin.
constexpr int kIconPx = 48;      // drawn large, shown at the toolbar's icon size
constexpr double kStroke = 3.5;  // in the 48-unit design grid

using Drawing = std::function<void(QPainter&)>;

// Tick positions of one decade and a half on a log ruler, in the 48-unit grid.
constexpr double kLogTicks[] = {8, 19, 25.5, 30, 33.5, 36.5, 39, 41, 42.8};

// Axes in an L with log-spaced ticks along x (or y).
void log_ruler(QPainter& p, bool x_axis) {
    p.drawPolyline(QPolygonF({{6, 4}, {6, 42}, {44, 42}}));
    QPen thin = p.pen();
    thin.setWidthF(2.0);
    // The thin pen stays set on return, which is harmless as long as the ticks are the last thing
    // a drawing paints.
    p.setPen(thin);
    for (std::size_t i = 0; i < std::size(kLogTicks); ++i) {
        const double t = kLogTicks[i];
        const double len = (i == 0 || i == std::size(kLogTicks) - 1) ? 8.0 : 4.0;
        if (x_axis) p.drawLine(QPointF(t, 42), QPointF(t, 42 - len));
        else p.drawLine(QPointF(6, 48 - t), QPointF(6 + len, 48 - t));
    }
}

// d is the unit vector along the shaft and n its perpendicular. From (40, 24) to (8, 24), d is
// (-1, 0), so the barbs end at (16, 17) and (16, 31). The two points must differ, or the division
// is by zero.
void arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - 8 * d + 7 * n);
    p.drawLine(to, to - 8 * d - 7 * n);
}

const std::map<QString, Drawing>& drawings() {
    static const std::map<QString, Drawing> table = {
        {"home",
         [](QPainter& p) {
             p.drawPolyline(QPolygonF({{6, 24}, {24, 8}, {42, 24}}));
             p.drawPolyline(QPolygonF({{12, 19}, {12, 40}, {36, 40}, {36, 19}}));
             p.drawRect(QRectF(20, 28, 8, 12));
         }},
        {"back", [](QPainter& p) { arrow(p, {40, 24}, {8, 24}); }},
        {"forward", [](QPainter& p) { arrow(p, {8, 24}, {40, 24}); }},
        {"pan",
         [](QPainter& p) {
             arrow(p, {24, 24}, {24, 5});
             arrow(p, {24, 24}, {24, 43});
             arrow(p, {24, 24}, {5, 24});
             arrow(p, {24, 24}, {43, 24});
         }},
        {"zoom",
         [](QPainter& p) {
             p.drawEllipse(QPointF(20, 20), 12, 12);
             p.drawLine(QPointF(29, 29), QPointF(42, 42));
             p.drawRect(QRectF(14, 15, 12, 10));
         }},
        {"logx", [](QPainter& p) { log_ruler(p, true); }},
        {"logy", [](QPainter& p) { log_ruler(p, false); }},
        {"subplots",
         [](QPainter& p) {
             for (const double y : {12.0, 24.0, 36.0}) p.drawLine(QPointF(6, y), QPointF(42, y));
             // Filled dots need a brush in the ink colour; it is set after the lines and stays set
             // for the three dots.
             p.setBrush(p.pen().color());
             p.drawEllipse(QPointF(16, 12), 4, 4);
             p.drawEllipse(QPointF(32, 24), 4, 4);
             p.drawEllipse(QPointF(22, 36), 4, 4);
         }},
        {"save",
         [](QPainter& p) {
             QPainterPath body;
             body.moveTo(8, 8);
             body.lineTo(34, 8);
             body.lineTo(40, 14);
             body.lineTo(40, 40);
             body.lineTo(8, 40);
             body.closeSubpath();
             p.drawPath(body);
             p.drawRect(QRectF(15, 8, 16, 10));
             p.drawRect(QRectF(14, 26, 20, 14));
         }},
    };
    return table;
}

}  // namespace

QIcon toolbar_icon(const QString& name, const QColor& ink) {
    const auto it = drawings().find(name);
    if (it == drawings().end()) return {};
    QPixmap pixmap(kIconPx, kIconPx);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    it->second(p);
    // The painter would otherwise stay active on the pixmap until the function returns, so
    // painting ends before QIcon receives it.
    p.end();
    return QIcon(pixmap);
}

}  // namespace velorim::figure
