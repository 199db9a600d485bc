#pragma once
// The window that edits one text box: its text, font size, rotation, the two opacities and the
// two colours, or deletes it. Modal without blocking the caller; closing it by the title bar
// keeps only the colours already chosen.
#include "ui/editor_widgets.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace velorim::ui {

struct TextBoxData;
class TextBoxManager;

class TextBoxEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int WIDTH = 480;
    static constexpr int HEIGHT = 600;
    // Opacity sliders move in steps of 1/OPACITY_STEPS.
    static constexpr int OPACITY_STEPS = 20;

    TextBoxEditor(std::shared_ptr<TextBoxData> box, TextBoxManager& manager, QWidget* parent = nullptr);

    // Shows the window above its parent, taking all input of the application until it closes.
    void open_modal();
    void _pick_text_color();
    void _pick_border_color();
    void _apply();
    void _delete();

    editor::ColorChooser choose_color;

    QPlainTextEdit* text_area = nullptr;
    QSlider* sl_fs = nullptr;
    QLabel* lbl_fs = nullptr;
    QSlider* sl_rot = nullptr;
    QLabel* lbl_rot = nullptr;
    QSlider* sl_bg = nullptr;
    QSlider* sl_border = nullptr;
    QPushButton* text_color_btn = nullptr;
    QPushButton* border_color_btn = nullptr;
    QPushButton* apply_btn = nullptr;
    QPushButton* delete_btn = nullptr;

private:
    void build();
    void pick(std::string TextBoxData::*field, const QString& title);

    std::shared_ptr<TextBoxData> box_;
    TextBoxManager& manager_;
};

}  // namespace velorim::ui
