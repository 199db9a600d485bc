/*
 * Edits one text box record through a dialog built in code. The constructor copies the record's
 * values into the widgets; text, size, rotation and opacities return to it only in _apply(), while
 * a picked colour is written at once. Applying and deleting both end by asking the manager for a
 * redraw and closing the window. The record is shared with the rest of the program, so changes are
 * visible to its other holders immediately.
 */
#include "ui/text_box_editor.h"

#include "figure/colors.h"
#include "ui/text_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace velorim::ui {

namespace {

constexpr int SIDE_MARGIN = 20;
constexpr int TEXT_AREA_HEIGHT = 80;
constexpr int COLOR_BUTTON_WIDTH = 200;
constexpr int FONT_MIN = 6;
constexpr int FONT_MAX = 40;
constexpr int ROTATION_MAX = 360;

// Text that cannot be parsed as a colour starts the chooser at black.
QColor color_or_black(const std::string& text) {
    return figure::try_parse_color(text).value_or(QColor(Qt::black));
}

}  // namespace

// The manager is held by reference and must outlive the window; the box is kept alive by the
// shared pointer.
TextBoxEditor::TextBoxEditor(std::shared_ptr<TextBoxData> box, TextBoxManager& manager, QWidget* parent)
    : QDialog(parent), box_(std::move(box)), manager_(manager) {
    setObjectName("text_box_editor");
    setWindowTitle(QStringLiteral("Editar Caixa de Texto"));
    setFixedSize(WIDTH, HEIGHT);
    // Closing destroys the dialog, so it must be created with new, and pointers to it must not be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    choose_color = editor::native_color_chooser(this);
    build();
}

void TextBoxEditor::build() {
    using namespace editor;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(SIDE_MARGIN, 15, SIDE_MARGIN, 15);
    column->setSpacing(6);
    add_label(column, QStringLiteral("✏️  Editor de Caixa de Texto"), ui_font(18, true));
    add_label(column, QStringLiteral("Conteúdo:"), ui_font(13, true));
    text_area = new QPlainTextEdit(QString::fromStdString(box_->content));
    text_area->setFont(mono_font(13));
    text_area->setFixedHeight(TEXT_AREA_HEIGHT);
    column->addWidget(text_area);

    const ValueSlider fs = add_value_slider(column, QStringLiteral("Tamanho da Fonte:"), FONT_MIN, FONT_MAX);
    sl_fs = fs.slider;
    lbl_fs = fs.value;
    connect(sl_fs, &QSlider::valueChanged, lbl_fs, [this](int v) { lbl_fs->setText(QString::number(v)); });
    sl_fs->setValue(box_->fontsize);
    // valueChanged fires only on a change. A stored size of 6 equals the slider's minimum and
    // sends no signal, so the label is filled by hand. Reading the slider also shows the limited
    // value: a stored 48 appears as 40.
    lbl_fs->setText(QString::number(sl_fs->value()));

    const ValueSlider rot = add_value_slider(column, QStringLiteral("Rotação (°):"), 0, ROTATION_MAX);
    sl_rot = rot.slider;
    lbl_rot = rot.value;
    connect(sl_rot, &QSlider::valueChanged, lbl_rot, [this](int v) { lbl_rot->setText(QString::number(v)); });
    // The slider holds whole degrees, so 12.6 becomes 13, and applying writes 13 back even if the
    // slider was not touched.
    sl_rot->setValue(static_cast<int>(std::lround(box_->rotation)));
    lbl_rot->setText(QString::number(sl_rot->value()));

    add_label(column, QStringLiteral("Opacidade do Fundo (0 = transparente):"), ui_font(12));
    sl_bg = add_slider(column, 0, OPACITY_STEPS);
    // Opacity is rounded to twentieths: 0.33 gives 6.6, hence step 7, which _apply() stores as
    // 0.35.
    sl_bg->setValue(static_cast<int>(std::lround(box_->bg_alpha * OPACITY_STEPS)));
    add_label(column, QStringLiteral("Opacidade da Borda (0 = sem borda):"), ui_font(12));
    sl_border = add_slider(column, 0, OPACITY_STEPS);
    sl_border->setValue(static_cast<int>(std::lround(box_->border_alpha * OPACITY_STEPS)));

    auto* colors = new QHBoxLayout;
    text_color_btn = new QPushButton(QStringLiteral("🎨  Cor do Texto"));
    border_color_btn = new QPushButton(QStringLiteral("🖊️  Cor da Borda"));
    for (QPushButton* b : {text_color_btn, border_color_btn}) {
        b->setFixedWidth(COLOR_BUTTON_WIDTH);
        b->setFont(ui_font(12));
        colors->addWidget(b);
    }
    column->addLayout(colors);
    connect(text_color_btn, &QPushButton::clicked, this, [this] { _pick_text_color(); });
    connect(border_color_btn, &QPushButton::clicked, this, [this] { _pick_border_color(); });

    column->addStretch(1);
    auto* actions = new QHBoxLayout;
    apply_btn = filled_button(QStringLiteral("✅  Aplicar"), APPLY_FACE, APPLY_HOVER);
    delete_btn = filled_button(QStringLiteral("🗑️  Excluir Caixa"), DELETE_FACE, DELETE_HOVER);
    actions->addWidget(apply_btn, 1);
    actions->addWidget(delete_btn, 1);
    column->addLayout(actions);
    connect(apply_btn, &QPushButton::clicked, this, [this] { _apply(); });
    connect(delete_btn, &QPushButton::clicked, this, [this] { _delete(); });
}

void TextBoxEditor::open_modal() {
    // Set before show(), because a change of modality has no effect on a window that is already
    // visible.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

// A chosen colour goes into the record at once, so it stays even when the window is closed
// without applying.
void TextBoxEditor::pick(std::string TextBoxData::*field, const QString& title) {
    // A cancelled dialog returns an invalid colour and leaves the field as it was. No redraw is
    // requested here; _apply() does that.
    const QColor chosen = choose_color(color_or_black(box_.get()->*field), title);
    if (!chosen.isValid()) return;
    box_.get()->*field = figure::to_hex(chosen);
}

void TextBoxEditor::_pick_text_color() { pick(&TextBoxData::text_color, QStringLiteral("Cor do Texto")); }

void TextBoxEditor::_pick_border_color() { pick(&TextBoxData::border_color, QStringLiteral("Cor da Borda")); }

void TextBoxEditor::_apply() {
    box_->content = text_area->toPlainText().trimmed().toStdString();
    box_->fontsize = sl_fs->value();
    box_->rotation = sl_rot->value();
    // The cast prevents integer division, which would turn every step below 20 into 0.
    box_->bg_alpha = static_cast<double>(sl_bg->value()) / OPACITY_STEPS;
    box_->border_alpha = static_cast<double>(sl_border->value()) / OPACITY_STEPS;
    // Without an artist only the record is updated.
    if (box_->artist) apply_box_style(*box_, *box_->artist);
    manager_.request_redraw();
    close();
}

void TextBoxEditor::_delete() {
    // The box is removed before the redraw is requested; box_ still holds the record until the
    // dialog is destroyed.
    manager_.remove_box(box_);
    manager_.request_redraw();
    close();
}

}  // namespace velorim::ui
