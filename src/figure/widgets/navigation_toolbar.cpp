/*
 * Turns toolbar actions, canvas drags and keys into changes of axis limits, scales and subplot
 * spacing, then asks the canvas for a redraw. A drag runs from on_press(), which stores the axes
 * and their limits, through on_motion() to on_release(), and mode_ decides whether it turns, pans
 * or zooms. Views of all the axes are kept in history_, with position_ as the index that back()
 * and forward() move. The checkable actions hold the state of the modes and log scales, so code
 * that sets them must mind the toggled signals it sets off.
 */
#include "figure/widgets/navigation_toolbar.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "figure/axes.h"
#include "figure/axis_scales.h"
#include "figure/widgets/toolbar_icons.h"
#include "figure/export.h"
#include "base/error.h"

namespace velorim::figure {

namespace {

// Smallest side, in widget pixels, of a rectangle that zooms; a drag of 40 × 4 changes nothing.
constexpr double kMinZoomPx = 5.0;
constexpr double kSaveDpi = 300.0;

// One toolbar button. `name` is its key in actions_, its object name and the name of its icon; the
// other two strings are UTF-8 text for the user.
struct ActionSpec {
    const char* name;
    const char* text;
    const char* tip;
    bool checkable;
};

// Buttons appear in this order. The constructor looks them up by name, so renaming one here
// without changing the lookups would leave them with a null action.
const ActionSpec kActions[] = {
    {"home", "Início", "Restaurar a vista inicial", false},
    {"back", "Voltar", "Voltar à vista anterior", false},
    {"forward", "Avançar", "Avançar para a próxima vista", false},
    {"pan", "Mover", "Mover a vista (arrastar com o botão esquerdo)", true},
    {"zoom", "Zoom", "Ampliar um retângulo", true},
    {"logx", "Log x", "Escala logarítmica em x (tecla k)", true},
    {"logy", "Log y", "Escala logarítmica em y (tecla l)", true},
    {"subplots", "Espaçamento", "Ajustar o espaçamento dos gráficos", false},
    {"save", "Salvar", "Salvar a imagem", false},
};

const char* const kRefusedX = "Escala logarítmica em x não aplicada: não há curvas com valores positivos em x.";
const char* const kRefusedY = "Escala logarítmica em y não aplicada: não há curvas com valores positivos em y.";

// A view shifted by `fraction` of its width, measured in the axis' own scale.
std::pair<double, double> shifted(std::pair<double, double> view, double fraction, Scale scale) {
    const double a = to_scaled(scale, view.first), b = to_scaled(scale, view.second);
    // The shift is a share of the scaled span, so a drag moves a log axis evenly on screen: 1 to
    // 100 shifted by 0.5 becomes 10 to 1000.
    const double d = fraction * (b - a);
    return {from_scaled(scale, a + d), from_scaled(scale, b + d)};
}

QString format_coord(double v) {
    char buf[64];
    // Six significant digits: 1234567 reads 1.23457e+06. The replacement below puts a true minus
    // sign in negative numbers and in negative exponents alike.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return QString::fromLatin1(buf).replace('-', QChar(0x2212));
}

}  // namespace

NavigationToolbar::NavigationToolbar(FigureCanvas& canvas, QWidget* parent)
    : QToolBar(parent), canvas_(canvas), canvas_alive_(&canvas) {
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const ActionSpec& spec : kActions) {
        QAction* a = addAction(toolbar_icon(QString::fromLatin1(spec.name), palette().color(QPalette::WindowText)),
                               QString::fromUtf8(spec.text));
        a->setToolTip(QString::fromUtf8(spec.tip));
        a->setCheckable(spec.checkable);
        a->setObjectName(QString::fromLatin1(spec.name));
        actions_[QString::fromLatin1(spec.name)] = a;
    }
    connect(actions_["home"], &QAction::triggered, this, [this] { home(); });
    connect(actions_["back"], &QAction::triggered, this, [this] { back(); });
    connect(actions_["forward"], &QAction::triggered, this, [this] { forward(); });
    // Listens to toggled, not triggered, so that a setChecked() from code switches the mode just
    // as a click does.
    connect(actions_["pan"], &QAction::toggled, this, [this](bool on) { set_pan_mode(on); });
    connect(actions_["zoom"], &QAction::toggled, this, [this](bool on) { set_zoom_mode(on); });
    for (const char* name : {"logx", "logy"}) {
        // Either toggle applies both scales again, since apply_scales() reads the two together.
        connect(actions_[name], &QAction::toggled, this, [this] {
            apply_scales();
            canvas_.draw_idle();
        });
    }
    connect(actions_["subplots"], &QAction::triggered, this, [this] { edit_subplots(); });
    connect(actions_["save"], &QAction::triggered, this, [this] { save_image(); });
    // The expanding spacer takes up the free width and pushes the readout to the right edge.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    readout_ = new QLabel(this);
    readout_->setMinimumWidth(220);
    readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addWidget(readout_);
    // The handlers capture this, so their ids are kept for the destructor to disconnect them.
    connections_.push_back(canvas_.connect_event(CanvasEventType::ButtonPress,
                                                 [this](const CanvasEvent& e) { on_press(e); }));
    connections_.push_back(canvas_.connect_event(CanvasEventType::Motion,
                                                 [this](const CanvasEvent& e) { on_motion(e); }));
    connections_.push_back(canvas_.connect_event(CanvasEventType::ButtonRelease,
                                                 [this](const CanvasEvent& e) { on_release(e); }));
    connections_.push_back(canvas_.connect_event(CanvasEventType::KeyPress,
                                                 [this](const CanvasEvent& e) { on_key(e); }));
}

NavigationToolbar::~NavigationToolbar() {
    // The QPointer turns null when the canvas is destroyed; canvas_ is then a dangling reference
    // and must not be used.
    if (canvas_alive_.isNull()) return;
    for (int id : connections_) canvas_.disconnect_event(id);
}

Scale NavigationToolbar::requested_xscale() const {
    return action("logx")->isChecked() ? Scale::Log : Scale::Linear;
}

Scale NavigationToolbar::requested_yscale() const {
    return action("logy")->isChecked() ? Scale::Log : Scale::Linear;
}

void NavigationToolbar::set_scales(Scale x, Scale y) {
    {
        // With signals on, each setChecked() would run apply_scales(), the first time with only
        // one of the toggles set. Blocked, both are set and then applied once.
        const QSignalBlocker bx(action("logx")), by(action("logy"));
        action("logx")->setChecked(x == Scale::Log);
        action("logy")->setChecked(y == Scale::Log);
    }
    apply_scales();
    canvas_.draw_idle();
}

void NavigationToolbar::apply_scales() {
    const ScaleOutcome outcome = apply_figure_scales(canvas_.figure(), requested_xscale(), requested_yscale());
    QStringList notes;
    for (const auto& [refused, name, note] : {std::tuple{outcome.x_refused, "logx", kRefusedX},
                                             std::tuple{outcome.y_refused, "logy", kRefusedY}}) {
        if (!refused) continue;
        // Without the block, unchecking the toggle would emit toggled and call apply_scales()
        // again from within itself.
        const QSignalBlocker block(action(name));
        action(name)->setChecked(false);
        notes << QString::fromUtf8(note);
    }
    // Views remembered in the other scale would come back distorted.
    update_history();
    if (!notes.isEmpty()) emit message(notes.join(QStringLiteral(" ")));
}

void NavigationToolbar::on_key(const CanvasEvent& e) {
    // Shift is let through, because it is what makes "L" out of "l".
    if (e.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
    // toggle() emits toggled, so the key takes the same path as a click on the button.
    if (e.key == "l") action("logy")->toggle();
    else if (e.key == "k" || e.key == "L") action("logx")->toggle();
}

QAction* NavigationToolbar::action(const QString& name) const {
    const auto it = actions_.find(name);
    // An unknown name gives null; the calls in this class use names from kActions and do not
    // check.
    return it == actions_.end() ? nullptr : it->second;
}

QString NavigationToolbar::readout() const { return readout_->text(); }

NavigationToolbar::Views NavigationToolbar::current_views() const {
    Views v;
    // The limits are copied and the axes held weakly, so the history does not keep removed axes
    // alive.
    for (const auto& ax : canvas_.figure().axes()) v.push_back({ax, ax->xlim(), ax->ylim()});
    return v;
}

void NavigationToolbar::apply(const Views& views) {
    for (const View& v : views) {
        // Axes destroyed since the view was stored are skipped; the others still get their limits.
        if (const auto ax = v.axes.lock()) {
            ax->set_xlim(v.x.first, v.x.second);
            ax->set_ylim(v.y.first, v.y.second);
        }
    }
    canvas_.draw_idle();
}

void NavigationToolbar::update_history() {
    history_.clear();
    position_ = 0;
}

void NavigationToolbar::push_current() {
    // The first entry is the view that home() returns to.
    if (history_.empty()) {
        history_.push_back(current_views());
        position_ = 0;
        return;
    }
    // Drops the views ahead of the current one, as a browser does after going back. With three
    // views and position_ 1, entries 0 and 1 stay and the new view becomes entry 2.
    history_.resize(position_ + 1);
    history_.push_back(current_views());
    position_ = history_.size() - 1;
}

void NavigationToolbar::home() {
    // Done even when there is a history, whose entries hold only the x and y limits.
    for (const auto& ax : canvas_.figure().axes()) ax->reset_view();
    if (history_.empty()) {
        canvas_.draw_idle();
        return;
    }
    // The later views are kept, so forward() still works after home().
    position_ = 0;
    apply(history_.front());
}

void NavigationToolbar::back() {
    // position_ is unsigned, so stepping back from 0 would wrap to a huge index.
    if (history_.empty() || position_ == 0) return;
    --position_;
    apply(history_[position_]);
}

void NavigationToolbar::forward() {
    // Adding on the left avoids size() - 1, which would wrap for an empty history.
    if (position_ + 1 >= history_.size()) return;
    ++position_;
    apply(history_[position_]);
}

void NavigationToolbar::set_pan_mode(bool on) {
    // Unchecking zoom emits toggled and runs set_zoom_mode(false), so mode_ is already None when
    // the lines below set it to Pan.
    if (on && actions_["zoom"]->isChecked()) actions_["zoom"]->setChecked(false);
    // The action already matches when its own signal led here. When code calls this method,
    // setChecked() enters it once more with the same value, and the test ends the loop there.
    if (actions_["pan"]->isChecked() != on) actions_["pan"]->setChecked(on);
    // Switching pan off leaves an active zoom mode alone.
    mode_ = on ? Mode::Pan : (mode_ == Mode::Pan ? Mode::None : mode_);
    if (mode_ == Mode::Pan) canvas_.set_cursor_shape(Qt::SizeAllCursor);
    else if (mode_ == Mode::None) canvas_.restore_cursor();
}

void NavigationToolbar::set_zoom_mode(bool on) {
    // Mirrors set_pan_mode(): at most one of the two modes is on, and the same test ends the
    // signal loop.
    if (on && actions_["pan"]->isChecked()) actions_["pan"]->setChecked(false);
    if (actions_["zoom"]->isChecked() != on) actions_["zoom"]->setChecked(on);
    mode_ = on ? Mode::Zoom : (mode_ == Mode::Zoom ? Mode::None : mode_);
    if (mode_ == Mode::Zoom) canvas_.set_cursor_shape(Qt::CrossCursor);
    else if (mode_ == Mode::None) canvas_.restore_cursor();
}

void NavigationToolbar::on_press(const CanvasEvent& e) {
    // Other buttons, presses outside the axes and double clicks start no drag, so the later motion
    // and release find drag_axes_ null.
    if (e.button != 1 || e.inaxes == nullptr || e.dblclick) return;
    drag_axes_ = e.inaxes;
    drag_start_ = e.pixel;
    last_drag_ = e.pixel;
    // Panning is measured from these limits and not from the last move, so rounding does not build
    // up during a long drag.
    start_x_ = e.inaxes->xlim();
    start_y_ = e.inaxes->ylim();
    // With no mode chosen, a drag is offered to the axes as a rotation.
    rotating_ = mode_ == Mode::None;
    // Stores the view from before the first drag, so that back() and home() can return to it.
    if (history_.empty()) push_current();
}

void NavigationToolbar::on_motion(const CanvasEvent& e) {
    // The readout follows the pointer whether or not a drag is under way.
    if (e.inaxes != nullptr && e.xdata && e.ydata) {
        readout_->setText(QString("x=%1  y=%2").arg(format_coord(*e.xdata), format_coord(*e.ydata)));
    } else {
        readout_->clear();
    }
    if (drag_axes_ == nullptr || e.button != 1) return;
    if (canvas_.animating()) {
        abandon_drag();
        return;
    }
    if (rotating_) {
        // Takes the step since the last move, unlike panning, which uses the whole distance from
        // the press.
        if (drag_axes_->rotate_by_drag(e.pixel.x() - last_drag_.x(), e.pixel.y() - last_drag_.y())) {
            canvas_.draw_idle();
        }
        last_drag_ = e.pixel;
        return;
    }
    if (mode_ == Mode::Pan) {
        const QRectF box = drag_axes_->device_box();
        // A box without area would make the divisions below meaningless.
        if (box.width() <= 0 || box.height() <= 0) return;
        // The minus sign makes the content follow the pointer. Dragging 50 pixels right in a box
        // 500 wide shifts a linear view of 0 to 10 by -0.1, to -1 to 9. For y the sign is positive
        // because pixels grow downwards.
        const auto x = shifted(start_x_, -(e.pixel.x() - drag_start_.x()) / box.width(), drag_axes_->xscale());
        const auto y = shifted(start_y_, (e.pixel.y() - drag_start_.y()) / box.height(), drag_axes_->yscale());
        drag_axes_->set_xlim(x.first, x.second);
        drag_axes_->set_ylim(y.first, y.second);
        canvas_.draw_idle();
    } else if (mode_ == Mode::Zoom) {
        // Clipped to the axes being zoomed, however far the pointer goes beyond them.
        canvas_.set_rubberband(QRectF(drag_start_, e.pixel).intersected(drag_axes_->device_box()));
    }
}

// A press that picked up something the canvas animates (a text box, an arrow) belongs to it:
// the view neither turns, pans nor zooms with that drag.
void NavigationToolbar::abandon_drag() {
    drag_axes_ = nullptr;
    rotating_ = false;
    canvas_.set_rubberband({});
}

void NavigationToolbar::on_release(const CanvasEvent& e) {
    if (drag_axes_ == nullptr || e.button != 1) return;
    if (canvas_.animating()) {
        abandon_drag();
        return;
    }
    Axes* ax = drag_axes_;
    // Cleared before anything can return early, so each path below ends the drag.
    drag_axes_ = nullptr;
    if (rotating_) {
        rotating_ = false;
        return;
    }
    if (mode_ == Mode::Zoom) {
        canvas_.set_rubberband({});
        // Normalized, so the rectangle may be dragged in any direction; the clip matches the one
        // shown as the rubber band.
        const QRectF r = QRectF(drag_start_, e.pixel).normalized().intersected(ax->device_box());
        if (r.width() < kMinZoomPx || r.height() < kMinZoomPx) return;
        // Pixels grow downwards, so bottomLeft() is the corner lowest on screen. It supplies the
        // first limit of each axis and topRight() the second.
        const auto a = ax->device_to_data(r.bottomLeft());
        const auto b = ax->device_to_data(r.topRight());
        // A corner without data coordinates leaves both the view and the history as they were.
        if (!a || !b) return;
        ax->set_xlim(a->x(), b->x());
        ax->set_ylim(a->y(), b->y());
        canvas_.draw_idle();
    }
    // Stored after the limits have changed, so the entry is the new view. The view before the
    // first drag is already there from on_press().
    if (mode_ != Mode::None) push_current();
}

void NavigationToolbar::edit_subplots() {
    QDialog dialog(this);
    dialog.setWindowTitle("Espaçamento dos gráficos");
    auto* form = new QFormLayout(&dialog);
    // A working copy that the spin boxes write into through pointers. It outlives them in use
    // because exec() below returns only when the dialog closes.
    SubplotParams params = canvas_.figure().subplot_params();
    struct Field {
        const char* label;
        double* value;
    };
    const Field fields[] = {{"Esquerda", &params.left}, {"Direita", &params.right},
                            {"Inferior", &params.bottom}, {"Superior", &params.top},
                            {"Espaço horizontal", &params.wspace}, {"Espaço vertical", &params.hspace}};
    for (const Field& f : fields) {
        auto* spin = new QDoubleSpinBox(&dialog);
        spin->setRange(0.0, 1.0);
        spin->setSingleStep(0.01);
        spin->setDecimals(3);
        // Set before the signal is connected, so filling in the form does not touch the figure.
        spin->setValue(*f.value);
        double* target = f.value;
        connect(spin, &QDoubleSpinBox::valueChanged, &dialog, [this, target, &params](double v) {
            *target = v;
            if (params.left < params.right && params.bottom < params.top) {
                // Reached only while the edges are in order. With right at 0.8, a left of 0.9
                // stays in params without effect until right is raised above it, and then both
                // apply.
                canvas_.figure().set_subplot_params(params);
                canvas_.draw_idle();
            }
        });
        form->addRow(QString::fromUtf8(f.label), spin);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button reports rejected. Nothing is undone by it, as each valid edit has already
    // been applied.
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::accept);
    form->addRow(buttons);
    dialog.exec();
}

void NavigationToolbar::save_image() {
    const QString path = QFileDialog::getSaveFileName(this, "Salvar imagem", "figura.png",
                                                      "PNG (*.png);;PDF (*.pdf);;SVG (*.svg)");
    // The path is empty when the user cancels the dialog.
    if (path.isEmpty()) return;
    try {
        save_figure(canvas_.figure(), path.toStdString(), {kSaveDpi, true, 0.1});
    } catch (const velorim::Error& e) {
        QMessageBox::critical(this, "Erro ao salvar", QString::fromStdString(e.what()));
    }
    // Runs after a reported error too, since save_figure() works on the same figure the canvas
    // shows.
    canvas_.draw_idle();
}

}  // namespace velorim::figure
