#pragma once
// The window that edits one arrow: its label, line width, head size, style and colour, or deletes
// it. Modal without blocking the caller and kept above the other windows; closing it by the title
// bar keeps only a colour already chosen. A typed style that is not in the list is refused.
#include "ui/editor_widgets.h"

#include <QDialog>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace velorim::ui {

struct ArrowData;
class ArrowManager;

class ArrowEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int WIDTH = 420;
    static constexpr int HEIGHT = 580;
    static const std::array<const char*, 10> STYLES;

    ArrowEditor(std::shared_ptr<ArrowData> arr, ArrowManager& manager, QWidget* parent = nullptr);

    void open_modal();
    void _pick_color();
    void _apply();
    void _delete();

    // The slider positions of a line width and a head size, and back.
    static int lw_step(double linewidth);
    static double lw_of_step(int step);

    editor::ColorChooser choose_color;
    editor::Warning warn;

    QLineEdit* e_label = nullptr;
    QLabel* lbl_lw = nullptr;
    QSlider* sl_lw = nullptr;
    QLabel* lbl_mut = nullptr;
    QSlider* sl_mut = nullptr;
    QComboBox* cb_style = nullptr;
    QPushButton* color_btn = nullptr;
    QPushButton* apply_btn = nullptr;
    QPushButton* delete_btn = nullptr;

    const std::shared_ptr<ArrowData>& arr() const { return arr_; }

private:
    void _build();

    std::shared_ptr<ArrowData> arr_;
    ArrowManager& manager_;
};

}  // namespace velorim::ui
