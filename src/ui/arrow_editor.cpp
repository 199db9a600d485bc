/*
 * Shows a modal dialog that edits one arrow and hands the result to the ArrowManager for drawing.
 * `_build` fills the widgets from the shared ArrowData, and `_apply` writes label, width, head
 * size and style back once the style has been validated. The dialog shares ownership of the arrow
 * but only refers to the manager, which must therefore outlive it. It deletes itself on closing,
 * so it has to be created with new and not used after `close`.
 */
#include "ui/arrow_editor.h"

#include "figure/arrow_patch.h"
#include "figure/colors.h"
#include "ui/arrow_manager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace velorim::ui {

namespace {

constexpr int SIDE_MARGIN = 20;
constexpr int LABEL_ENTRY_WIDTH = 340;
constexpr double LW_MIN = 0.5;
constexpr double LW_STEP = 0.25;
// Together with the minimum and the step, this sets the top width: 0.5 + 30 * 0.25 = 8.0.
constexpr int LW_STEPS = 30;
constexpr int MUT_MIN = 5;
constexpr int MUT_MAX = 60;

QString one_decimal(double v) { return QString::number(v, 'f', 1); }

// Drops the fraction instead of rounding, so 12.7 shows as "12".
QString whole_part(double v) { return QString::number(static_cast<long long>(std::trunc(v))); }

}  // namespace

const std::array<const char*, 10> ArrowEditor::STYLES{"->", "<-", "<->", "-|>", "<|-|>",
                                                      "]-", "]-[", "fancy", "simple", "wedge"};

// QSlider holds only integers, so widths are mapped to steps: 2.0 gives (2.0 - 0.5) / 0.25 = 6.
// Widths off the grid go to the nearest step, 2.1 also giving 6, and those beyond the ends are
// clamped, so 10 gives 30.
int ArrowEditor::lw_step(double linewidth) {
    return std::clamp(static_cast<int>(std::lround((linewidth - LW_MIN) / LW_STEP)), 0, LW_STEPS);
}

double ArrowEditor::lw_of_step(int step) { return LW_MIN + LW_STEP * step; }

ArrowEditor::ArrowEditor(std::shared_ptr<ArrowData> arr, ArrowManager& manager, QWidget* parent)
    : QDialog(parent), arr_(std::move(arr)), manager_(manager) {
    setObjectName("arrow_editor");
    setWindowTitle(QStringLiteral("Editor de Seta — Velorim"));
    setFixedSize(WIDTH, HEIGHT);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    choose_color = editor::native_color_chooser(this);
    warn = editor::native_warning(this);
    _build();
}

void ArrowEditor::_build() {
    using namespace editor;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(SIDE_MARGIN, 15, SIDE_MARGIN, 10);
    column->setSpacing(10);
    add_label(column, QStringLiteral("↗  Personalizar Seta"), ui_font(18, true))->setAlignment(Qt::AlignCenter);
    add_label(column, QStringLiteral("Texto Adicional:"), ui_font(12, true));
    e_label = new QLineEdit(QString::fromStdString(arr_->label));
    e_label->setFixedWidth(LABEL_ENTRY_WIDTH);
    column->addWidget(e_label, 0, Qt::AlignHCenter);

    const ValueSlider lw = add_value_slider(column, QStringLiteral("Espessura:"), 0, LW_STEPS);
    sl_lw = lw.slider;
    lbl_lw = lw.value;
    // The label is the connection's context object, so the connection ends when the label is
    // destroyed.
    connect(sl_lw, &QSlider::valueChanged, lbl_lw, [this](int s) { lbl_lw->setText(one_decimal(lw_of_step(s))); });
    sl_lw->setValue(lw_step(arr_->linewidth));
    // Set after the slider so that the label shows the arrow's stored width, not the step it was
    // rounded to. It also covers the case where setValue changes nothing and therefore emits no
    // signal.
    lbl_lw->setText(one_decimal(arr_->linewidth));

    const ValueSlider mut = add_value_slider(column, QStringLiteral("Tamanho da Ponta:"), MUT_MIN, MUT_MAX);
    sl_mut = mut.slider;
    lbl_mut = mut.value;
    connect(sl_mut, &QSlider::valueChanged, lbl_mut, [this](int v) { lbl_mut->setText(whole_part(v)); });
    sl_mut->setValue(static_cast<int>(std::lround(arr_->mutation)));
    lbl_mut->setText(whole_part(arr_->mutation));

    add_label(column, QStringLiteral("Estilo da Seta:"), ui_font(12));
    cb_style = new QComboBox;
    cb_style->setEditable(true);
    // Typed text is not added to the list. Because the box is editable, an arrow whose style is
    // not in STYLES still shows it, and `_apply` has to check whatever was entered.
    cb_style->setInsertPolicy(QComboBox::NoInsert);
    for (const char* style : STYLES) cb_style->addItem(QString::fromLatin1(style));
    cb_style->setCurrentText(QString::fromStdString(arr_->arrowstyle));
    column->addWidget(cb_style);

    color_btn = new QPushButton(QStringLiteral("🎨  Mudar Cor"));
    color_btn->setFont(ui_font(12));
    column->addWidget(color_btn);
    connect(color_btn, &QPushButton::clicked, this, [this] { _pick_color(); });

    column->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    apply_btn = filled_button(QStringLiteral("✅  Aplicar"), APPLY_FACE, APPLY_HOVER);
    delete_btn = filled_button(QStringLiteral("🗑️  Excluir"), DELETE_FACE, DELETE_HOVER);
    actions->addWidget(apply_btn, 1);
    actions->addWidget(delete_btn, 1);
    column->addLayout(actions);
    connect(apply_btn, &QPushButton::clicked, this, [this] { _apply(); });
    connect(delete_btn, &QPushButton::clicked, this, [this] { _delete(); });
}

void ArrowEditor::open_modal() {
    // Modality has to be set before `show` to take effect. `show` returns at once, so the caller
    // carries on while the dialog is open.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void ArrowEditor::_pick_color() {
    // A stored colour that does not parse opens the chooser on black.
    const QColor initial = figure::try_parse_color(arr_->color).value_or(QColor(Qt::black));
    const QColor chosen = choose_color(initial, QStringLiteral("Cor da Seta"));
    // A cancelled chooser returns an invalid colour and leaves the arrow as it is. A valid one is
    // stored at once, without a redraw.
    if (chosen.isValid()) arr_->color = figure::to_hex(chosen);
}

void ArrowEditor::_apply() {
    const QString style = cb_style->currentText().trimmed();
    // Checked before any field is written, so a refused style leaves the arrow unchanged by this
    // call and the dialog open for another try.
    if (!figure::is_arrow_style(style.toStdString())) {
        warn(QStringLiteral("Estilo inválido"),
             QStringLiteral("O estilo de seta \"%1\" não existe. Escolha um dos estilos da lista.").arg(style));
        return;
    }
    arr_->label = e_label->text().trimmed().toStdString();
    arr_->linewidth = lw_of_step(sl_lw->value());
    arr_->mutation = sl_mut->value();
    arr_->arrowstyle = style.toStdString();
    // If the arrow's axes are gone there is nothing to draw on; the record is still updated and
    // the dialog closes.
    if (!arr_->ax.expired()) {
        manager_.redraw_arrow(*arr_);
        manager_.request_redraw();
    }
    close();
}

void ArrowEditor::_delete() {
    // `arr_` keeps the data alive through this call even if the manager drops its own reference.
    manager_.remove_arrow(arr_);
    manager_.request_redraw();
    close();
}

}  // namespace velorim::ui
