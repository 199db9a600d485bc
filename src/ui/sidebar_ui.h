#pragma once
// The control panel of an open environment: a fixed-width scrollable column whose tabs hold
// every input control of the mode, then the generate button and the overlay checkbox. It draws
// nothing and validates nothing; the workspace and the project file find its controls by name.
#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/entry.h"
#include "ui/controls/label.h"
#include "ui/controls/slider.h"
#include "ui/controls/text_box.h"
#include "ui/sidebar_tab_view.h"
#include "ui/sidebar_theme.h"

#include <QColor>
#include <QHash>
#include <QScrollArea>
#include <functional>

class QFrame;

namespace velorim::ui {

class SidebarUI : public QScrollArea {
    Q_OBJECT
public:
    // Width of the scrolled content; the scrollbar sits beside it.
    static constexpr int CONTENT_WIDTH = 330;
    static constexpr int SCROLLBAR_WIDTH = 12;

    static constexpr const char* GRAPH_TAB = "Gráfico";
    static constexpr const char* STYLE_TAB = "Estilo";
    static constexpr const char* ADVANCED_TAB = "Avançado";
    static constexpr const char* FILE_TAB = "Arquivo";
    // Experimental mode only.
    static constexpr const char* ANALYSIS_TAB = "Análise";

    inline static const QString THEORETICAL = QStringLiteral("theoretical");
    inline static const QString EXPERIMENTAL = QStringLiteral("experimental");

    explicit SidebarUI(QWidget* parent, const QString& mode = THEORETICAL);

    const QString& mode() const { return mode_; }
    bool experimental() const { return mode_ == EXPERIMENTAL; }
    TabView* tabs() const { return tabs_; }
    // The tab page captioned `name`, or nullptr.
    QWidget* tab(const QString& name) const;

    // The control (or named label or frame) called `name`, e.g. control<controls::Entry>("xmin").
    // nullptr when this mode's panel has none of that name, or when it is not a T.
    template <class T = QWidget>
    T* control(const QString& name) const {
        return qobject_cast<T*>(named_.value(name));
    }
    // Reading and setting by name for callers that do not care about the kind: an entry, text
    // box or combo box gives its text, a checkbox 1 or 0, a slider its number. value() is an
    // invalid QVariant when the control is absent or holds no value; set_value() is false then,
    // and when the control refuses the value (which leaves it unchanged).
    QVariant value(const QString& name) const;
    bool set_value(const QString& name, const QVariant& v);
    // The names of the controls that hold a value, in the order the panel built them.
    QStringList value_names() const;

    // Asks the user for a colour; an invalid colour means the dialog was cancelled.
    using ColorChooser = std::function<QColor(QWidget* parent, const QString& title, const QColor& initial)>;
    void set_color_chooser(ColorChooser chooser) { choose_color_ = std::move(chooser); }

    // Widget builders shared by the tabs; each places what it builds at the end of `parent`'s column.
    QFrame* _section_header(QWidget* parent, const QString& text, const QString& color = panel::ACCENT,
                            const QString& icon = {});
    controls::Slider* _slider_row(QWidget* parent, const QString& label, double from, double to, int steps,
                                  double initial, const QString& unit = {}, controls::SliderFormat fmt = {});
    void _sep(QWidget* parent);

    // The colour chooser of the experimental curve colour.
    void _pick_exp_color();
    // Adds `color` to the end of the curve colour list.
    void _append_color(const QString& color);

    bool _mosaic_expanded() const { return mosaic_expanded_; }
    void _toggle_mosaic();
    // The graph type list's reaction to a pick: a mosaic type opens the mosaic section and
    // presets its rows and columns.
    void _on_graph_type_changed(const QString& value);

private:
    template <class T>
    T* keep(const QString& name, T* widget) {
        Q_ASSERT(!named_.contains(name));
        widget->setObjectName(name);
        named_.insert(name, widget);
        built_.append(name);
        return widget;
    }

    QWidget* add_tab(const QString& name);

    controls::Entry* add_entry(QWidget* parent, const QString& name, const QString& initial,
                               const QString& placeholder, const QFont& font, panel::Pad pad = {12, 2, 12, 2});
    controls::Entry* make_entry(QWidget* parent, const QString& name, const QString& initial,
                                const QString& placeholder, const QFont& font, int width = 0);
    controls::ComboBox* add_combo(QWidget* parent, const QString& name, const QStringList& choices,
                                  const QString& initial, panel::Pad pad = {12, 2, 12, 4});
    controls::ComboBox* make_combo(QWidget* parent, const QString& name, const QStringList& choices,
                                   const QString& initial, int width = 0);
    controls::CheckBox* add_check(QWidget* parent, const QString& name, const QString& caption, bool ticked,
                                  panel::Pad pad = {12, 3, 12, 3});
    controls::Button* add_button(QWidget* parent, const QString& name, const QString& caption, const QString& fill,
                                 int height, panel::Pad pad = {8, 4, 8, 4});
    // Two buttons sharing one row in equal halves.
    QWidget* add_button_pair(QWidget* parent, controls::Button* left, controls::Button* right, panel::Pad pad = {8, 4, 8, 4});
    controls::Button* make_button(QWidget* parent, const QString& name, const QString& caption, const QString& fill,
                                  int height, const QFont& font);
    // "Col X:" and "Col Y:" selectors of file columns on one row.
    void add_column_pair(QWidget* parent, const QString& x_name, const QString& y_name);
    controls::Label* make_label(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                               const QString& color);

    void _build_graph_tab();
    void _build_theoretical_graph(QWidget* page);
    void _build_experimental_graph(QWidget* page);
    void _build_axis_range(QWidget* page);
    void _build_annotations(QWidget* page);
    void _build_mosaic_section(QWidget* parent);
    void _fill_mosaic_container(QWidget* container);
    void _build_style_tab();
    void _build_advanced_tab();
    void _build_file_tab();
    void _build_analysis_tab();
    void _build_thermal_lens_sections(QWidget* page);
    void _build_batch_section(QWidget* page);

    QString mode_;
    bool mosaic_expanded_ = false;
    TabView* tabs_ = nullptr;
    QHash<QString, QWidget*> named_;
    QStringList built_;
    ColorChooser choose_color_;
};

}  // namespace velorim::ui
