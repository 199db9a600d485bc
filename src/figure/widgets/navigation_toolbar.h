#pragma once
// The navigation toolbar of a canvas: home, back, forward, pan, zoom to rectangle, log scales,
// subplot spacing and save, with a readout of the data coordinates under the pointer. It only
// changes view limits, axis scales (and the subplot frame); the artists stay as they are.
#include <QPointer>
#include <QToolBar>
#include <map>
#include <memory>
#include <vector>

#include "figure/scale.h"
#include "figure/widgets/figure_canvas.h"

class QAction;
class QLabel;

namespace velorim::figure {

class NavigationToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit NavigationToolbar(FigureCanvas& canvas, QWidget* parent = nullptr);
    ~NavigationToolbar() override;

    enum class Mode { None, Pan, Zoom };
    Mode mode() const { return mode_; }

    void home();
    void back();
    void forward();
    void set_pan_mode(bool on);
    void set_zoom_mode(bool on);
    void edit_subplots();
    void save_image();
    // Forgets the view history (after the figure is drawn anew).
    void update_history();

    // Log scales of the figure's 2D axes (apply_figure_scales), toggled by the "logx" and "logy"
    // actions and, over the canvas, by the keys k (or L) and l as in matplotlib.
    Scale requested_xscale() const;
    Scale requested_yscale() const;
    // Sets both toggles and applies them to the figure as it is.
    void set_scales(Scale x, Scale y);
    // Applies the toggles to the figure (after it is drawn anew); a log scale that no axes can
    // take turns its toggle off, and message() says why.
    void apply_scales();

    QAction* action(const QString& name) const;
    QString readout() const;

signals:
    // A note for the status bar.
    void message(const QString& text);

private:
    struct View {
        std::weak_ptr<Axes> axes;  // expired once the figure is cleared
        std::pair<double, double> x;
        std::pair<double, double> y;
    };
    using Views = std::vector<View>;
    Views current_views() const;
    void apply(const Views& views);
    void push_current();
    void on_press(const CanvasEvent& e);
    void on_motion(const CanvasEvent& e);
    void on_release(const CanvasEvent& e);
    void on_key(const CanvasEvent& e);
    void abandon_drag();

    FigureCanvas& canvas_;
    QPointer<FigureCanvas> canvas_alive_;  // the canvas may be destroyed first (sibling widgets)
    QLabel* readout_;
    std::map<QString, QAction*> actions_;
    std::vector<int> connections_;
    std::vector<Views> history_;
    std::size_t position_ = 0;
    Mode mode_ = Mode::None;
    Axes* drag_axes_ = nullptr;
    QPointF drag_start_;
    QPointF last_drag_;
    std::pair<double, double> start_x_;
    std::pair<double, double> start_y_;
    bool rotating_ = false;
};

}  // namespace velorim::figure
