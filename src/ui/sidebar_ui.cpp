/*
 * Builds the side panel of one mode and gives access to its controls by name. The constructor
 * creates empty tab pages, runs the _build_ methods, then puts the plot button and the overlay
 * checkbox below the tabs. Controls made by the make_ and add_ helpers pass through keep(), which
 * records each under a name in named_ and in build order in built_. value(), set_value() and
 * value_names() work on that record, and the colour methods use it to find the entry they write
 * to. A name must therefore be unique within a panel and must be registered before it is looked
 * up.
 */
#include "ui/sidebar_ui.h"

#include "ui/appearance.h"

#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace velorim::ui {

using namespace panel;
using controls::Button;
using controls::CheckBox;
using controls::ComboBox;
using controls::Entry;
using controls::Label;
using controls::Slider;

namespace {

constexpr const char* BANNER_TITLE = "⚛  VELORIM  v5.4";
constexpr const char* PLOT_CAPTION = "▶  GERAR GRÁFICO  (Ctrl+G)";
constexpr const char* OVERLAY_CAPTION = "Sobreposição (Ctrl+A = nova curva)";
constexpr const char* COLOR_DIALOG_TITLE = "Cor da Curva Experimental";
constexpr const char* SLIDER_PENDING = "--";
// A fixed width keeps a slider's row from shifting as its number gains or loses digits.
constexpr int VALUE_LABEL_WIDTH = 62;
// Entries and combo boxes share this height, so they line up when they sit on one row.
constexpr int CONTROL_HEIGHT = 28;

struct ModeBadge {
    const char* icon;
    const char* name;
    const char* color;
};
// badge_for() indexes this table by position: the experimental badge has to stay first and the
// theoretical one second.
constexpr ModeBadge MODE_BADGES[] = {
    {"🔬", "Física Experimental", PURPLE},
    {"📐", "Física Teórica", GREEN},
};

const ModeBadge& badge_for(bool experimental) { return MODE_BADGES[experimental ? 0 : 1]; }

// The order here is the order of the tabs on screen.
constexpr const char* SHARED_TABS[] = {SidebarUI::GRAPH_TAB, SidebarUI::STYLE_TAB, SidebarUI::ADVANCED_TAB,
                                       SidebarUI::FILE_TAB};

// The theme is read at the moment of the call, so the returned text is a snapshot. Its selectors
// match widgets by object name, for example "section_header" or "separator"; renaming one in a
// builder silently drops its styling.
QString panel_style_sheet() {
    const Theme& theme = current_theme();
    const QString surface = theme.surface.isValid() ? theme.surface.name() : QStringLiteral("#dbdbdb");
    const QString text = theme.text.isValid() ? theme.text.name() : QStringLiteral("#1a1a1a");
    const QString segment = theme.dark ? QStringLiteral("#4a4d50") : QStringLiteral("#c4c7ca");
    // Each arg() call fills the lowest-numbered markers still left, so the order of the calls
    // matters: the first takes %1 to %5, the second puts the scrollbar width into %6, and the
    // third fills %7 and %8. A new marker must be numbered to fit that sequence.
    return QStringLiteral(
               "QScrollArea#sidebar, QWidget#sidebar_content { background: %1; border: none; }"
               "QScrollBar:vertical { background: transparent; width: %6px; margin: 0; }"
               "QScrollBar::handle:vertical { background: %3; border-radius: 5px; min-height: 24px; margin: 2px; }"
               "QScrollBar::handle:vertical:hover { background: %4; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
               "QFrame#tab_pane { border: 1px solid %5; border-radius: 6px; background: transparent; }"
               "QTabBar::tab { background: %5; color: %2; padding: 5px 9px; margin: 0; border: none; }"
               "QTabBar::tab:first { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"
               "QTabBar::tab:last { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
               "QTabBar::tab:selected { background: %3; color: white; }"
               "QTabBar::tab:hover:!selected { background: %4; color: white; }"
               "QFrame#banner { background: %7; border: none; }"
               "QFrame#section_header, QFrame#mosaic_header { background: %7; border: none; border-radius: 6px; }"
               "QFrame#separator { background: %8; border: none; }"
               "QCheckBox#overlay_mode::indicator { width: 18px; height: 18px; }")
        .arg(surface, text, ACCENT, hover_of(ACCENT), segment)
        .arg(SidebarUI::SCROLLBAR_WIDTH)
        .arg(DARK_BG, GRAY_SEP);
}

// The default colour chooser. An invalid starting colour is replaced by white, and cancelling the
// dialog returns an invalid colour, which callers must check for.
QColor ask_color_dialog(QWidget* parent, const QString& title, const QColor& initial) {
    return QColorDialog::getColor(initial.isValid() ? initial : QColor(Qt::white), parent, title);
}

}  // namespace

// The mode is compared only with EXPERIMENTAL, so any other string builds the theoretical panel.
// The mode has no setter, and the set of tabs is decided here once.
SidebarUI::SidebarUI(QWidget* parent, const QString& mode)
    : QScrollArea(parent), mode_(mode), choose_color_(&ask_color_dialog) {
    setObjectName("sidebar");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scrollbar is always shown because its width is part of the fixed panel width; the
    // content keeps its 330 pixels whether or not it needs scrolling.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetResizable(true);
    setStyleSheet(panel_style_sheet());

    QWidget* content = make_column(this);
    content->setObjectName("sidebar_content");
    content->setFixedWidth(CONTENT_WIDTH);
    // 330 for the content plus 12 for the scrollbar gives a panel 342 pixels wide.
    setFixedWidth(CONTENT_WIDTH + SCROLLBAR_WIDTH);

    auto* banner = new QFrame(content);
    banner->setObjectName("banner");
    auto* banner_lines = new QVBoxLayout(banner);
    banner_lines->setContentsMargins(0, 10, 0, 8);
    banner_lines->setSpacing(2);
    banner_lines->addWidget(make_text(banner, BANNER_TITLE, ui_font(14, true), BANNER_TEXT), 0, Qt::AlignHCenter);
    const ModeBadge& badge = badge_for(experimental());
    const QString badge_text = QString::fromUtf8(badge.icon) + "  " + QString::fromUtf8(badge.name);
    QLabel* badge_label = make_text(banner, badge_text, ui_font(11, true), badge.color);
    badge_label->setObjectName("mode_badge");
    banner_lines->addWidget(badge_label, 0, Qt::AlignHCenter);
    place(content, banner, {0, 0, 0, 4});

    tabs_ = new TabView(content);
    tabs_->setObjectName("tabs");
    tabs_->tabBar()->setFont(ui_font(12));
    tabs_->tabBar()->setCursor(Qt::PointingHandCursor);
    // Every page is created before the first _build_ call. The four shared tabs come first and the
    // analysis tab is appended fifth in experimental mode, so the shared tabs have the same
    // indexes in both modes.
    for (const char* name : SHARED_TABS) add_tab(QString::fromUtf8(name));
    if (experimental()) add_tab(QString::fromUtf8(ANALYSIS_TAB));
    place(content, tabs_, {4, 2, 4, 2});

    _build_graph_tab();
    _build_style_tab();
    _build_advanced_tab();
    _build_file_tab();
    if (experimental()) _build_analysis_tab();
    tabs_->setCurrentIndex(0);

    // The button and the checkbox below it belong to the column, not to a tab page, so they stay
    // available whichever tab is selected.
    auto* plot = keep("plot_button", new Button(content, QString::fromUtf8(PLOT_CAPTION)));
    style_filled(plot, GREEN, 48, ui_font(14, true), 8);
    place(content, plot, {8, 8, 8, 4});

    add_check(content, "overlay_mode", OVERLAY_CAPTION, false, {12, 2, 12, 8});
    // addStretch() belongs to the box layout classes and not to QLayout, hence the cast; it relies
    // on make_column() giving the widget a vertical box layout. The stretch takes the spare
    // height, so the controls stay packed at the top of a tall window.
    static_cast<QVBoxLayout*>(content->layout())->addStretch(1);
    // Done last because QScrollArea expects the widget to have its layout already when it is
    // handed over. From here the scroll area owns the content.
    setWidget(content);
}

// Compares the visible captions exactly, so callers should pass the _TAB constants; changing a
// caption changes the key of its page as well.
QWidget* SidebarUI::tab(const QString& name) const {
    for (int i = 0; i < tabs_->count(); ++i) {
        if (tabs_->tabText(i) == name) return tabs_->widget(i);
    }
    return nullptr;
}

// An unknown name gives a null pointer from the hash, and dynamic_cast turns null into null, so a
// missing control and one that holds no value take the same path.
QVariant SidebarUI::value(const QString& name) const {
    const auto* holder = dynamic_cast<const controls::ValueControl*>(named_.value(name));
    return holder ? holder->value() : QVariant();
}

bool SidebarUI::set_value(const QString& name, const QVariant& v) {
    auto* holder = dynamic_cast<controls::ValueControl*>(named_.value(name));
    return holder && holder->set_value(v);
}

// Walks built_ because QHash has no defined iteration order; named_ alone would give the names in
// an arbitrary sequence.
QStringList SidebarUI::value_names() const {
    QStringList names;
    for (const QString& name : built_) {
        if (dynamic_cast<const controls::ValueControl*>(named_.value(name))) names.append(name);
    }
    return names;
}

QWidget* SidebarUI::add_tab(const QString& name) {
    QWidget* page = make_column(tabs_);
    tabs_->addTab(page, name);
    return page;
}

// Creates and registers the entry but does not place it, so that callers can put it in a row of
// their own. A width of 0 leaves the width to the layout.
Entry* SidebarUI::make_entry(QWidget* parent, const QString& name, const QString& initial, const QString& placeholder,
                             const QFont& font, int width) {
    auto* entry = keep(name, new Entry(parent, initial, placeholder));
    entry->setFont(font);
    entry->setFixedHeight(CONTROL_HEIGHT);
    if (width > 0) entry->setFixedWidth(width);
    return entry;
}

Entry* SidebarUI::add_entry(QWidget* parent, const QString& name, const QString& initial, const QString& placeholder,
                            const QFont& font, Pad pad) {
    Entry* entry = make_entry(parent, name, initial, placeholder, font);
    place(parent, entry, pad);
    return entry;
}

ComboBox* SidebarUI::make_combo(QWidget* parent, const QString& name, const QStringList& choices,
                                const QString& initial, int width) {
    auto* combo = keep(name, new ComboBox(parent, choices, initial));
    combo->setFont(ui_font(11));
    combo->setFixedHeight(CONTROL_HEIGHT);
    if (width > 0) combo->setFixedWidth(width);
    return combo;
}

ComboBox* SidebarUI::add_combo(QWidget* parent, const QString& name, const QStringList& choices,
                               const QString& initial, Pad pad) {
    ComboBox* combo = make_combo(parent, name, choices, initial);
    place(parent, combo, pad);
    return combo;
}

// Left alignment keeps the checkbox at its natural width instead of stretching it across the
// column.
CheckBox* SidebarUI::add_check(QWidget* parent, const QString& name, const QString& caption, bool ticked, Pad pad) {
    auto* check = keep(name, new CheckBox(parent, caption, ticked));
    set_font_for(check, ui_font(11), caption);
    check->setCursor(Qt::PointingHandCursor);
    place(parent, check, pad, Qt::AlignLeft);
    return check;
}

Button* SidebarUI::make_button(QWidget* parent, const QString& name, const QString& caption, const QString& fill,
                               int height, const QFont& font) {
    auto* button = keep(name, new Button(parent, caption));
    style_filled(button, fill, height, font);
    return button;
}

Button* SidebarUI::add_button(QWidget* parent, const QString& name, const QString& caption, const QString& fill,
                              int height, Pad pad) {
    Button* button = make_button(parent, name, caption, fill, height, ui_font(11, true));
    place(parent, button, pad);
    return button;
}

// Both buttons must already exist, normally from make_button(). Moving them under the row changes
// their parent only: the registered pointers and names stay valid.
QWidget* SidebarUI::add_button_pair(QWidget* parent, Button* left, Button* right, Pad pad) {
    QWidget* row = add_row(parent, pad, 3);
    left->setParent(row);
    right->setParent(row);
    row->layout()->addWidget(left);
    row->layout()->addWidget(right);
    return row;
}

// Registers the label without placing it. An empty colour sets no style sheet on the label, which
// leaves the panel's styling in effect.
Label* SidebarUI::make_label(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                            const QString& color) {
    auto* label = keep(name, new Label(parent, text));
    set_font_for(label, font, text);
    // Plain text makes characters such as < and & appear as typed instead of letting QLabel detect
    // markup.
    label->setTextFormat(Qt::PlainText);
    if (!color.isEmpty()) label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

// The strip and its title get their object names directly and not through keep(), since a panel
// holds several headers and keep() asserts that names are unique.
QFrame* SidebarUI::_section_header(QWidget* parent, const QString& text, const QString& color, const QString& icon) {
    auto* strip = new QFrame(parent);
    strip->setObjectName("section_header");
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(10, 5, 10, 5);
    const QString title = icon.isEmpty() ? text : icon + QStringLiteral("  ") + text;
    QLabel* label = make_text(strip, title, ui_font(12, true), color);
    label->setObjectName("section_title");
    line->addWidget(label);
    line->addStretch(1);
    place(parent, strip, {6, 12, 6, 4});
    return strip;
}

// The slider is not registered here: the caller receives the pointer, and value() cannot find it
// by name unless the caller registers it. When fmt is given, unit is ignored; otherwise the number
// is shown with one decimal followed by the unit.
Slider* SidebarUI::_slider_row(QWidget* parent, const QString& label, double from, double to, int steps,
                               double initial, const QString& unit, controls::SliderFormat fmt) {
    QWidget* row = add_row(parent, {12, 4, 12, 0});
    row->layout()->addWidget(make_text(row, label, ui_font(11)));
    static_cast<QHBoxLayout*>(row->layout())->addStretch(1);
    QLabel* value_label = make_text(row, SLIDER_PENDING, ui_font(11, true), ACCENT);
    value_label->setFixedWidth(VALUE_LABEL_WIDTH);
    value_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->layout()->addWidget(value_label);

    auto* slider = new Slider(parent, from, to, steps, fmt ? std::move(fmt) : controls::fixed_decimals(1, unit));
    slider->setCursor(Qt::PointingHandCursor);
    place(parent, slider, {12, 2, 12, 2});
    // The label is attached before the initial value is set, so the slider already knows its label
    // when that value arrives.
    slider->attach_label(value_label);
    slider->set(initial);
    return slider;
}

void SidebarUI::_sep(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName("separator");
    line->setFixedHeight(1);
    place(parent, line, {8, 6, 8, 6});
}

// Does nothing in a panel without this entry. Text that is not a colour name is passed on as an
// invalid QColor, which a replacement chooser must accept too. The result is written as #rrggbb
// without alpha: accepting "red" unchanged stores "#ff0000".
void SidebarUI::_pick_exp_color() {
    auto* entry = control<Entry>("exp_color_entry");
    if (!entry) return;
    const QString current = entry->get().trimmed();
    const QColor initial = QColor::isValidColorName(current) ? QColor::fromString(current) : QColor();
    const QColor chosen = choose_color_(this, QString::fromUtf8(COLOR_DIALOG_TITLE), initial);
    if (chosen.isValid()) entry->set(chosen.name(QColor::HexRgb));
}

// Adds a separator only where one is needed: an empty list becomes "red", "red" plus "blue"
// becomes "red, blue", and "red," plus "blue" becomes "red,blue". The colour itself is not
// checked.
void SidebarUI::_append_color(const QString& color) {
    auto* entry = control<Entry>("curve_colors_entry");
    if (!entry) return;
    QString text = entry->get().trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(','))) text += QStringLiteral(", ");
    entry->set(text + color);
}

}  // namespace velorim::ui
