#pragma once
// The window that edits the legend of one axes: the entry texts, font size and colour, background
// colour, position and visibility, or removes the legend. Only the drawing changes: the curves
// keep their own labels, so the next drawing builds the legend from them again.
#include "ui/editor_widgets.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSlider;

namespace velorim::figure {
class Axes;
class FigureCanvas;
}  // namespace velorim::figure

namespace velorim::ui {

class LegendEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int WIDTH = 480;
    static constexpr int HEIGHT = 620;
    // In the order of the legend's location codes 0 to 10.
    static const std::array<const char*, 11> POSITIONS;

    LegendEditor(figure::Axes& ax, figure::FigureCanvas& canvas, QWidget* parent = nullptr);

    void open_modal();
    void _pick_font_color();
    void _pick_bg_color();
    void _apply();
    void _remove();

    // "#rrggbb" with each component times 255 cut to a whole number (never rounded up).
    static QString truncated_hex(const QColor& color);

    editor::ColorChooser choose_color;

    QString _font_color;
    QString _bg_color;
    QPlainTextEdit* text_box = nullptr;
    QSlider* sl_fs = nullptr;
    QLabel* _fs_lbl = nullptr;
    QLabel* _fc_preview = nullptr;
    QLabel* _bg_preview = nullptr;
    QComboBox* pos_cb = nullptr;
    QCheckBox* visible_cb = nullptr;

private:
    void build();
    void paint_preview(QLabel* preview, const QString& color);

    std::weak_ptr<figure::Axes> ax_;
    QPointer<figure::FigureCanvas> canvas_;
};

}  // namespace velorim::ui
