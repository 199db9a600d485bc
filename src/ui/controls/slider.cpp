/*
 * Keeps a real value beside QSlider's whole-number position, so the two can differ. User moves
 * arrive through on_moved, which replaces the value with the grid value of the new position.
 * Outside values go through set, which stores the number first and then moves the handle under a
 * flag that silences on_moved. Both paths end by rewriting the label.
 */
#include "ui/controls/slider.h"

#include <QLabel>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace velorim::ui::controls {

SliderFormat whole_number(const QString& unit) {
    return [unit](double v) {
        // Truncation towards zero, so −0.5 shows as 0 and never as "-0".
        const long long whole = static_cast<long long>(v);
        return QString::number(whole) + unit;
    };
}

SliderFormat fixed_decimals(int decimals, const QString& unit) {
    return [decimals, unit](double v) { return QString::number(v, 'f', decimals) + unit; };
}

Slider::Slider(QWidget* parent, double from, double to, int steps, SliderFormat format)
    : QSlider(Qt::Horizontal, parent),
      from_(from),
      to_(to),
      steps_(std::max(1, steps)),
      value_(from),
      format_(std::move(format)) {
    setRange(0, steps_);
    setSingleStep(1);
    setPageStep(std::max(1, steps_ / 10));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, &Slider::on_moved);
}

double Slider::grid_value(int k) const {
    if (k <= 0) return from_;
    if (k >= steps_) return to_;
    return from_ + (to_ - from_) * k / steps_;
}

bool Slider::set(double value) {
    if (std::isnan(value)) return false;
    // The bounds may be given in descending order, and std::clamp needs the lower one first.
    value_ = std::clamp(value, std::min(from_, to_), std::max(from_, to_));
    const double span = to_ - from_;
    // With bounds 0 to 10 and 20 steps, 3.3 gives 6.6 and the handle goes to 7, while value_ stays
    // 3.3 and not the 3.5 of that step.
    const int position = span == 0.0 ? 0 : static_cast<int>(std::lround((value_ - from_) / span * steps_));
    // Without the flag, valueChanged would reach on_moved and snap the exact value to the grid.
    setting_ = true;
    setValue(std::clamp(position, 0, steps_));
    setting_ = false;
    refresh_label();
    return true;
}

bool Slider::set_value(const QVariant& v) {
    if (!holds_number(v)) return false;
    return set(v.toDouble());
}

void Slider::attach_label(QLabel* label) {
    label_ = label;
    refresh_label();
}

void Slider::on_moved(int position) {
    if (setting_) return;
    value_ = grid_value(position);
    refresh_label();
}

void Slider::refresh_label() {
    if (label_) label_->setText(value_text());
}

// An ignored wheel event goes on to the parent, so the wheel over a slider never changes its
// value.
void Slider::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace velorim::ui::controls
