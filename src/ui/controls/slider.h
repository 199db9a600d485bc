#pragma once
// A real number between two bounds, moved by the user in a fixed number of equal steps, with the
// label that shows it.
//
// The value rule, the same for every slider: the user's moves land on the grid
// from + k·(to − from)/steps; a value set from outside (an initial value, a project being loaded)
// is kept exactly as given when it lies within the bounds, off the grid or not, and is brought to
// the nearer bound when it lies outside them. The handle is drawn at the nearest step. A value
// that is not a number is refused. The label always shows the value the slider holds.
#include "ui/controls/value_control.h"

#include <QPointer>
#include <QSlider>
#include <functional>

class QLabel;

namespace velorim::ui::controls {

using SliderFormat = std::function<QString(double)>;

// The value label's texts: the integer part (towards zero) followed by `unit` ("14 pt", "30°").
SliderFormat whole_number(const QString& unit);
// `decimals` decimals followed by `unit` ("2.0 px", "0.90").
SliderFormat fixed_decimals(int decimals, const QString& unit = {});

class Slider : public QSlider, public ValueControl {
    Q_OBJECT
public:
    Slider(QWidget* parent, double from, double to, int steps, SliderFormat format);

    double get() const { return value_; }
    // False (and nothing changes) for NaN; otherwise the value rule above.
    bool set(double value);

    double from() const { return from_; }
    double to() const { return to_; }
    int steps() const { return steps_; }
    // The value of grid position k, 0 ≤ k ≤ steps.
    double grid_value(int k) const;

    // The label that follows the value; it is rewritten at once.
    void attach_label(QLabel* label);
    QLabel* value_label() const { return label_; }
    QString value_text() const { return format_(value_); }

    QVariant value() const override { return get(); }
    // Takes numbers only.
    bool set_value(const QVariant& v) override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void on_moved(int position);
    void refresh_label();

    double from_;
    double to_;
    int steps_;
    double value_;
    SliderFormat format_;
    QPointer<QLabel> label_;
    bool setting_ = false;
};

}  // namespace velorim::ui::controls
