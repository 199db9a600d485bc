#pragma once
// The figure: a size in inches, a resolution, a face colour and an ordered list of axes drawn in
// that order. To add an axes of another kind: add_axes<PolarAxes>(box, extra ctor args...) — the
// type must derive from Axes with a constructor (Figure&, Box, ...). Grids of subplots use the
// same box arithmetic (subplot_box) for any kind.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <memory>
#include <string>
#include <vector>

#include "figure/axes.h"
#include "figure/render_context.h"
#include "figure/transform.h"

class QPainter;

namespace velorim::figure {

// The subplot frame of a figure (fractions), and the gaps between grid cells as fractions of the
// mean cell size.
struct SubplotParams {
    double left = 0.125;
    double right = 0.9;
    double bottom = 0.11;
    double top = 0.88;
    double wspace = 0.2;
    double hspace = 0.2;
};

struct GridOptions {
    int rows = 1;
    int cols = 1;
    std::vector<double> height_ratios;  // empty: equal
    std::vector<double> width_ratios;   // empty: equal
    bool sharex = false;
    bool sharey = false;
};

class Figure {
public:
    explicit Figure(double width_in = 10.0, double height_in = 7.0, double dpi = 100.0);
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;
    ~Figure();

    double width_in() const { return width_in_; }
    double height_in() const { return height_in_; }
    double dpi() const { return dpi_; }
    void set_size_inches(double w, double h);
    void set_dpi(double dpi);
    QColor facecolor() const { return facecolor_; }
    void set_facecolor(QColor c) { facecolor_ = c; }
    SubplotParams& subplot_params() { return params_; }
    // Changes the subplot frame and moves every grid axes (and its twins) to its new cell.
    void set_subplot_params(const SubplotParams& params);

    template <class A = Axes, class... Args>
    A& add_axes(Box position, Args&&... args) {
        auto axes = std::make_shared<A>(*this, position, std::forward<Args>(args)...);
        A& ref = *axes;
        axes_.push_back(std::move(axes));
        return ref;
    }
    // One axes filling the subplot frame (cell `index` of a rows × cols grid, 0-based).
    template <class A = Axes, class... Args>
    A& add_subplot(int rows, int cols, int index, Args&&... args) {
        GridOptions grid;
        grid.rows = rows;
        grid.cols = cols;
        A& ax = add_axes<A>(subplot_box(grid, index), std::forward<Args>(args)...);
        remember_slot(&ax, grid, index);
        return ax;
    }
    // A full grid of plain axes, row by row.
    std::vector<Axes*> subplots(const GridOptions& grid);
    // The box of cell `index` (row-major) of the grid inside the subplot frame.
    Box subplot_box(const GridOptions& grid, int index) const;

    const std::vector<std::shared_ptr<Axes>>& axes() const { return axes_; }
    std::shared_ptr<Axes> axes_ptr(const Axes* axes) const;
    void remove_axes(Axes* axes);
    // Removes every axes and gives the face back its white.
    void clear();

    // Paints the whole figure on a device of width_px × height_px at `dpi`.
    void render(QPainter& painter, double width_px, double height_px, double dpi);
    // Device-pixel box of everything drawn at `dpi` (figure of size width_in·dpi).
    QRectF tight_bbox(double dpi, double pad_in = 0.1);
    // Axes under a device point (topmost = last added), or nullptr.
    Axes* axes_at(QPointF device_px) const;

    // Bumped by every change a canvas should show; lets a canvas know it is stale.
    void touch() { ++revision_; }
    std::uint64_t revision() const { return revision_; }

private:
    struct GridSlot {
        Axes* axes;
        GridOptions grid;
        int index;
    };
    void remember_slot(Axes* axes, const GridOptions& grid, int index);

    std::vector<GridSlot> slots_;
    double width_in_;
    double height_in_;
    double dpi_;
    QColor facecolor_ = Qt::white;
    SubplotParams params_;
    std::vector<std::shared_ptr<Axes>> axes_;
    std::uint64_t revision_ = 0;
};

}  // namespace velorim::figure
