#include "figure/widgets/navigation_toolbar.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <cmath>
#include <cstdio>

#include "figure/axes.h"
#include "figure/widgets/toolbar_icons.h"
#include "figure/export.h"
#include "base/error.h"

namespace velorim::figure {

namespace {

constexpr double kMinZoomPx = 5.0;
constexpr double kSaveDpi = 300.0;

struct ActionSpec {
    const char* name;
    const char* text;
    const char* tip;
    bool checkable;
};

const ActionSpec kActions[] = {
    {"home", "Início", "Restaurar a vista inicial", false},
    {"back", "Voltar", "Voltar à vista anterior", false},
    {"forward", "Avançar", "Avançar para a próxima vista", false},
    {"pan", "Mover", "Mover a vista (arrastar com o botão esquerdo)", true},
    {"zoom", "Zoom", "Ampliar um retângulo", true},
    {"subplots", "Espaçamento", "Ajustar o espaçamento dos gráficos", false},
    {"save", "Salvar", "Salvar a imagem", false},
};

QString format_coord(double v) {
    char buf[64];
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
    connect(actions_["pan"], &QAction::toggled, this, [this](bool on) { set_pan_mode(on); });
    connect(actions_["zoom"], &QAction::toggled, this, [this](bool on) { set_zoom_mode(on); });
    connect(actions_["subplots"], &QAction::triggered, this, [this] { edit_subplots(); });
    connect(actions_["save"], &QAction::triggered, this, [this] { save_image(); });
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    readout_ = new QLabel(this);
    readout_->setMinimumWidth(220);
    readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addWidget(readout_);
    connections_.push_back(canvas_.connect_event(CanvasEventType::ButtonPress,
                                                 [this](const CanvasEvent& e) { on_press(e); }));
    connections_.push_back(canvas_.connect_event(CanvasEventType::Motion,
                                                 [this](const CanvasEvent& e) { on_motion(e); }));
    connections_.push_back(canvas_.connect_event(CanvasEventType::ButtonRelease,
                                                 [this](const CanvasEvent& e) { on_release(e); }));
}

NavigationToolbar::~NavigationToolbar() {
    if (canvas_alive_.isNull()) return;
    for (int id : connections_) canvas_.disconnect_event(id);
}

QAction* NavigationToolbar::action(const QString& name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QString NavigationToolbar::readout() const { return readout_->text(); }

NavigationToolbar::Views NavigationToolbar::current_views() const {
    Views v;
    for (const auto& ax : canvas_.figure().axes()) v.push_back({ax, ax->xlim(), ax->ylim()});
    return v;
}

void NavigationToolbar::apply(const Views& views) {
    for (const View& v : views) {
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
    if (history_.empty()) {
        history_.push_back(current_views());
        position_ = 0;
        return;
    }
    history_.resize(position_ + 1);
    history_.push_back(current_views());
    position_ = history_.size() - 1;
}

void NavigationToolbar::home() {
    for (const auto& ax : canvas_.figure().axes()) ax->reset_view();
    if (history_.empty()) {
        canvas_.draw_idle();
        return;
    }
    position_ = 0;
    apply(history_.front());
}

void NavigationToolbar::back() {
    if (history_.empty() || position_ == 0) return;
    --position_;
    apply(history_[position_]);
}

void NavigationToolbar::forward() {
    if (position_ + 1 >= history_.size()) return;
    ++position_;
    apply(history_[position_]);
}

void NavigationToolbar::set_pan_mode(bool on) {
    if (on && actions_["zoom"]->isChecked()) actions_["zoom"]->setChecked(false);
    if (actions_["pan"]->isChecked() != on) actions_["pan"]->setChecked(on);
    mode_ = on ? Mode::Pan : (mode_ == Mode::Pan ? Mode::None : mode_);
    if (mode_ == Mode::Pan) canvas_.set_cursor_shape(Qt::SizeAllCursor);
    else if (mode_ == Mode::None) canvas_.restore_cursor();
}

void NavigationToolbar::set_zoom_mode(bool on) {
    if (on && actions_["pan"]->isChecked()) actions_["pan"]->setChecked(false);
    if (actions_["zoom"]->isChecked() != on) actions_["zoom"]->setChecked(on);
    mode_ = on ? Mode::Zoom : (mode_ == Mode::Zoom ? Mode::None : mode_);
    if (mode_ == Mode::Zoom) canvas_.set_cursor_shape(Qt::CrossCursor);
    else if (mode_ == Mode::None) canvas_.restore_cursor();
}

void NavigationToolbar::on_press(const CanvasEvent& e) {
    if (e.button != 1 || e.inaxes == nullptr || e.dblclick) return;
    drag_axes_ = e.inaxes;
    drag_start_ = e.pixel;
    last_drag_ = e.pixel;
    start_x_ = e.inaxes->xlim();
    start_y_ = e.inaxes->ylim();
    rotating_ = mode_ == Mode::None;
    if (history_.empty()) push_current();
}

void NavigationToolbar::on_motion(const CanvasEvent& e) {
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
        if (drag_axes_->rotate_by_drag(e.pixel.x() - last_drag_.x(), e.pixel.y() - last_drag_.y())) {
            canvas_.draw_idle();
        }
        last_drag_ = e.pixel;
        return;
    }
    if (mode_ == Mode::Pan) {
        const QRectF box = drag_axes_->device_box();
        if (box.width() <= 0 || box.height() <= 0) return;
        const double dx = (e.pixel.x() - drag_start_.x()) / box.width() * (start_x_.second - start_x_.first);
        const double dy = (e.pixel.y() - drag_start_.y()) / box.height() * (start_y_.second - start_y_.first);
        drag_axes_->set_xlim(start_x_.first - dx, start_x_.second - dx);
        drag_axes_->set_ylim(start_y_.first + dy, start_y_.second + dy);
        canvas_.draw_idle();
    } else if (mode_ == Mode::Zoom) {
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
    drag_axes_ = nullptr;
    if (rotating_) {
        rotating_ = false;
        return;
    }
    if (mode_ == Mode::Zoom) {
        canvas_.set_rubberband({});
        const QRectF r = QRectF(drag_start_, e.pixel).normalized().intersected(ax->device_box());
        if (r.width() < kMinZoomPx || r.height() < kMinZoomPx) return;
        const auto a = ax->device_to_data(r.bottomLeft());
        const auto b = ax->device_to_data(r.topRight());
        if (!a || !b) return;
        ax->set_xlim(a->x(), b->x());
        ax->set_ylim(a->y(), b->y());
        canvas_.draw_idle();
    }
    if (mode_ != Mode::None) push_current();
}

void NavigationToolbar::edit_subplots() {
    QDialog dialog(this);
    dialog.setWindowTitle("Espaçamento dos gráficos");
    auto* form = new QFormLayout(&dialog);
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
        spin->setValue(*f.value);
        double* target = f.value;
        connect(spin, &QDoubleSpinBox::valueChanged, &dialog, [this, target, &params](double v) {
            *target = v;
            if (params.left < params.right && params.bottom < params.top) {
                canvas_.figure().set_subplot_params(params);
                canvas_.draw_idle();
            }
        });
        form->addRow(QString::fromUtf8(f.label), spin);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::accept);
    form->addRow(buttons);
    dialog.exec();
}

void NavigationToolbar::save_image() {
    const QString path = QFileDialog::getSaveFileName(this, "Salvar imagem", "figura.png",
                                                      "PNG (*.png);;PDF (*.pdf);;SVG (*.svg)");
    if (path.isEmpty()) return;
    try {
        save_figure(canvas_.figure(), path.toStdString(), {kSaveDpi, true, 0.1});
    } catch (const velorim::Error& e) {
        QMessageBox::critical(this, "Erro ao salvar", QString::fromStdString(e.what()));
    }
    canvas_.draw_idle();
}

}  // namespace velorim::figure
