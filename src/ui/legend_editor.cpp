/*
 * Lets the user edit the legend of one set of axes in a dialog that works on a draft. The
 * constructor reads the current legend, or defaults when there is none, into the widgets and two
 * colour strings. Nothing reaches the figure until one of the two action buttons is pressed:
 * applying builds a legend again from the labelled artists, removing takes it off, and both ask
 * for a redraw and close the dialog. Axes and canvas are not owned, so each is checked before use.
 */
#include "ui/legend_editor.h"

#include "figure/axes.h"
#include "figure/colors.h"
#include "figure/legend.h"
#include "figure/widgets/figure_canvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace velorim::ui {

namespace {

constexpr int SIDE_MARGIN = 18;
constexpr int TEXT_AREA_HEIGHT = 110;
constexpr int FONT_MIN = 6;
constexpr int FONT_MAX = 32;
constexpr int FONT_WITHOUT_LEGEND = 11;
constexpr int CHOOSE_WIDTH = 110;
constexpr int CHOOSE_HEIGHT = 28;
const char* const PREVIEW_TEXT = "  ██  ";
const char* const FONT_WITHOUT_TEXT = "black";
const char* const BG_WITHOUT_LEGEND = "white";
// Must be one of POSITIONS, because a combo box that is not editable ignores a text it does not
// contain.
const char* const DEFAULT_POSITION = "best";

// Cuts off instead of rounding: 0.5 gives 127.5 and so 127, where rounding would give 128.
int truncated_component(double f) { return std::clamp(static_cast<int>(f * 255.0), 0, 255); }

// The artists that show up in a legend built from the axes' labels, in drawing order.
std::vector<figure::Artist*> labelled_handles(const figure::Axes& ax) {
    std::vector<figure::Artist*> handles;
    for (figure::Artist* a : ax.draw_order()) {
        // The test for an empty label must come before its first character is read. Labels
        // starting with an underscore are left out.
        if (a->has_legend_handle() && !a->label().empty() && a->label()[0] != '_') handles.push_back(a);
    }
    return handles;
}

QStringList entry_texts(const figure::Axes& ax) {
    QStringList lines;
    // An existing legend's own texts win over the artists' labels, so names edited earlier come
    // back when the dialog is opened again.
    if (const figure::Legend* legend = ax.get_legend()) {
        for (const std::string& t : legend->texts()) lines << QString::fromStdString(t);
        return lines;
    }
    for (const figure::Artist* a : labelled_handles(ax)) lines << QString::fromStdString(a->label());
    return lines;
}

QColor parse_or(const QString& text, const QColor& fallback) {
    return figure::try_parse_color(text.toStdString()).value_or(fallback);
}

}  // namespace

// The order matters: the constructor uses the legend's location code as an index into this list,
// so "upper left" must stay at index 2. The same order fills the combo box.
const std::array<const char*, 11> LegendEditor::POSITIONS{
    "best",         "upper right",  "upper left",   "lower left",   "lower right", "right",
    "center left",  "center right", "lower center", "upper center", "center",
};

QString LegendEditor::truncated_hex(const QColor& color) {
    return QStringLiteral("#%1%2%3")
        .arg(truncated_component(color.redF()), 2, 16, QLatin1Char('0'))
        .arg(truncated_component(color.greenF()), 2, 16, QLatin1Char('0'))
        .arg(truncated_component(color.blueF()), 2, 16, QLatin1Char('0'));
}

LegendEditor::LegendEditor(figure::Axes& ax, figure::FigureCanvas& canvas, QWidget* parent)
    : QDialog(parent), ax_(ax.shared_from_this()), canvas_(&canvas) {
    setObjectName("legend_editor");
    setWindowTitle(QStringLiteral("Editar Legenda — Velorim"));
    setFixedSize(WIDTH, HEIGHT);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The dialog deletes itself when closed, so it must be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    choose_color = editor::native_color_chooser(this);
    const figure::Legend* legend = ax.get_legend();
    // A legend without entries still supplies its background, position and visibility, but the
    // font colour and size then come from the defaults.
    const bool has_texts = legend && !legend->texts().empty();
    _font_color = has_texts ? QString::fromStdString(figure::to_hex(legend->options().text_color))
                            : QString::fromLatin1(FONT_WITHOUT_TEXT);
    _bg_color = legend ? truncated_hex(legend->options().facecolor) : QString::fromLatin1(BG_WITHOUT_LEGEND);
    // Comes after the two colours, which it paints into the previews, and before the lines below,
    // which fill the widgets it creates.
    build();
    text_box->setPlainText(entry_texts(ax).join('\n'));
    // A size of 10.8 becomes 10, and the slider's range limits the result to 6 to 32, so a larger
    // font is shown as 32.
    sl_fs->setValue(has_texts ? static_cast<int>(std::trunc(legend->options().fontsize_pt)) : FONT_WITHOUT_LEGEND);
    // Written by hand because valueChanged is not sent when the value stays the same: the slider
    // already stands at 6 after its range is set, so a legend of size 6 would leave the label
    // empty.
    _fs_lbl->setText(QString::number(sl_fs->value()));
    // Without a legend, or with a code outside the list, the position falls back to the default.
    const int code = legend ? figure::legend_location_code(legend->options().loc) : -1;
    pos_cb->setCurrentText(QString::fromLatin1(code >= 0 && code < static_cast<int>(POSITIONS.size())
                                                   ? POSITIONS[static_cast<std::size_t>(code)]
                                                   : DEFAULT_POSITION));
    visible_cb->setChecked(legend && legend->visible());
}

void LegendEditor::build() {
    using namespace editor;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(SIDE_MARGIN, 15, SIDE_MARGIN, 15);
    column->setSpacing(8);
    add_label(column, QStringLiteral("📋  Editar Legenda"), ui_font(18, true));
    add_label(column, QStringLiteral("Textos das entradas (um por linha):"), ui_font(12, true));
    text_box = new QPlainTextEdit;
    text_box->setFont(mono_font(12));
    text_box->setFixedHeight(TEXT_AREA_HEIGHT);
    column->addWidget(text_box);

    const ValueSlider fs = add_value_slider(column, QStringLiteral("Tamanho da Fonte:"), FONT_MIN, FONT_MAX);
    sl_fs = fs.slider;
    _fs_lbl = fs.value;
    // The label is the context object, so the connection ends with it.
    connect(sl_fs, &QSlider::valueChanged, _fs_lbl, [this](int v) { _fs_lbl->setText(QString::number(v)); });

    // The preview comes in as a reference to the member pointer, so the row can create the label
    // and the colour pickers can repaint it later.
    const auto color_row = [&](const QString& caption, QLabel*& preview, const QString& color, auto pick) {
        auto* row = new QHBoxLayout;
        auto* name = new QLabel(caption);
        name->setFont(ui_font(12));
        preview = new QLabel(QString::fromUtf8(PREVIEW_TEXT));
        preview->setFont(ui_font(14));
        paint_preview(preview, color);
        auto* choose = new QPushButton(QStringLiteral("🎨 Escolher"));
        choose->setFixedSize(CHOOSE_WIDTH, CHOOSE_HEIGHT);
        connect(choose, &QPushButton::clicked, this, pick);
        row->addWidget(name);
        row->addWidget(preview);
        row->addStretch(1);
        row->addWidget(choose);
        column->addLayout(row);
    };
    color_row(QStringLiteral("Cor da Fonte:"), _fc_preview, _font_color, [this] { _pick_font_color(); });
    color_row(QStringLiteral("Cor do Fundo:"), _bg_preview, _bg_color, [this] { _pick_bg_color(); });

    add_label(column, QStringLiteral("Posição:"), ui_font(12));
    pos_cb = new QComboBox;
    for (const char* p : POSITIONS) pos_cb->addItem(QString::fromLatin1(p));
    column->addWidget(pos_cb);
    visible_cb = new QCheckBox(QStringLiteral("Mostrar legenda"));
    visible_cb->setFont(ui_font(12));
    column->addWidget(visible_cb);

    column->addStretch(1);
    auto* actions = new QHBoxLayout;
    auto* apply = filled_button(QStringLiteral("✅  Aplicar"), APPLY_FACE, APPLY_HOVER);
    auto* remove = filled_button(QStringLiteral("🗑️  Remover Legenda"), DELETE_FACE, DELETE_HOVER);
    apply->setObjectName("apply");
    remove->setObjectName("remove");
    actions->addWidget(apply, 1);
    actions->addWidget(remove, 1);
    column->addLayout(actions);
    connect(apply, &QPushButton::clicked, this, [this] { _apply(); });
    connect(remove, &QPushButton::clicked, this, [this] { _remove(); });
}

void LegendEditor::paint_preview(QLabel* preview, const QString& color) {
    // Colours the block characters of the preview text. A string that cannot be read as a colour
    // is shown as black.
    preview->setStyleSheet(QStringLiteral("color: %1;").arg(parse_or(color, Qt::black).name()));
}

void LegendEditor::open_modal() {
    // Set before show, since a change of modality has no effect on a window already visible.
    // Unlike exec, this returns at once.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void LegendEditor::_pick_font_color() {
    const QColor chosen = choose_color(parse_or(_font_color, Qt::black), QStringLiteral("Cor da Fonte"));
    // An invalid colour means the choice was cancelled, and the draft stays as it was.
    if (!chosen.isValid()) return;
    _font_color = QString::fromStdString(figure::to_hex(chosen));
    paint_preview(_fc_preview, _font_color);
}

void LegendEditor::_pick_bg_color() {
    const QColor chosen = choose_color(parse_or(_bg_color, Qt::white), QStringLiteral("Cor do Fundo"));
    if (!chosen.isValid()) return;
    _bg_color = QString::fromStdString(figure::to_hex(chosen));
    paint_preview(_bg_preview, _bg_color);
}

void LegendEditor::_apply() {
    if (const auto ax = ax_.lock()) {
        const std::vector<figure::Artist*> handles = labelled_handles(*ax);
        std::vector<std::string> texts;
        // Blank lines at the start and end vanish here, so they do not shift the texts against the
        // artists.
        const QString content = text_box->toPlainText().trimmed();
        if (!content.isEmpty()) {
            // A blank line in the middle stays as an empty text and keeps the following lines
            // matched to their artists.
            for (const QString& line : content.split('\n')) texts.push_back(line.trimmed().toStdString());
        }
        // One text for each artist, matched by order: with three artists, two lines leave the
        // third text empty, and five lines lose the last two.
        texts.resize(handles.size());
        if (!handles.empty()) {
            figure::LegendOptions options;
            options.loc = pos_cb->currentText().toStdString();
            options.fontsize_pt = sl_fs->value();
            options.text_color = parse_or(_font_color, Qt::black);
            options.facecolor = parse_or(_bg_color, Qt::white);
            // The frame has no control of its own and takes the font's colour.
            options.edgecolor = options.text_color;
            figure::Legend& legend = ax->legend(handles, texts, options);
            // Visibility is not part of the options, so it is set on the legend that the call
            // returns.
            legend.set_visible(visible_cb->isChecked());
            legend.set_pickable(true);
        } else if (figure::Legend* legend = ax->get_legend()) {
            // Without labelled artists there is nothing to build from, so only the visibility of
            // the present legend changes.
            legend->set_visible(visible_cb->isChecked());
        }
    }
    if (canvas_) canvas_->draw_idle();
    close();
}

void LegendEditor::_remove() {
    // Takes the legend off the axes without reading the draft, whereas applying with the box
    // unticked keeps a hidden one.
    if (const auto ax = ax_.lock()) ax->remove_legend();
    if (canvas_) canvas_->draw_idle();
    close();
}

}  // namespace velorim::ui
