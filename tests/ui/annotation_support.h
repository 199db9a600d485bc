#pragma once
// A shown workspace with one drawing, and a pointer that sends mouse events to its canvas the way
// Qt delivers them (press, release, double click, motion with or without a held button).
#include "test_plot_ui_support.h"

#include "figure/widgets/figure_canvas.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTest>

namespace velorim::ui::testing {

class Pointer {
public:
    explicit Pointer(figure::FigureCanvas& canvas) : canvas_(canvas) {}

    void press(QPointF at, Qt::MouseButton b = Qt::LeftButton) { send(QEvent::MouseButtonPress, at, b, b); }
    void release(QPointF at, Qt::MouseButton b = Qt::LeftButton) { send(QEvent::MouseButtonRelease, at, b, Qt::NoButton); }
    void click(QPointF at, Qt::MouseButton b = Qt::LeftButton) {
        press(at, b);
        release(at, b);
    }
    // What Qt sends for a double click: press, release, double-click press, release.
    void double_click(QPointF at) {
        click(at);
        send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        release(at);
    }
    void move(QPointF at, Qt::MouseButtons held = Qt::NoButton) { send(QEvent::MouseMove, at, Qt::NoButton, held); }
    void drag(QPointF from, QPointF to) {
        press(from);
        move(to, Qt::LeftButton);
        release(to);
    }

private:
    void send(QEvent::Type type, QPointF at, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, at, canvas_.mapToGlobal(at), b, held, Qt::NoModifier);
        QApplication::sendEvent(&canvas_, &e);
    }
    figure::FigureCanvas& canvas_;
};

// Lets idle redraws and posted deletions run.
inline void idle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    settle();
}

class ShownWorkspace : public OpenEnvironment {
public:
    explicit ShownWorkspace(const QString& mode = QStringLiteral("theoretical")) : OpenEnvironment(mode) {
        window->resize(1400, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        idle();
    }
    ~ShownWorkspace() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != window.get() && qobject_cast<QDialog*>(w)) w->close();
        }
        idle();
    }

    // Draws the graph of `expression` over -10..10 and lays the canvas out.
    void draw_2d(const QString& expression = QStringLiteral("x")) {
        set_type(QStringLiteral("2D"));
        set_expression(expression);
        ui->draw();
        idle();
    }
    figure::Axes& main_axes() const { return *axes().front(); }
    figure::FigureCanvas& canvas() const { return *ui->canvas; }
    Pointer pointer() const { return Pointer(*ui->canvas); }
    // Device point of axes fractions / data coordinates of the main axes as last drawn.
    QPointF at_fraction(double fx, double fy) const { return main_axes().axes_fraction_to_device(fx, fy); }
    QPointF at_data(double x, double y) const { return main_axes().project(x, y); }
};

}  // namespace velorim::ui::testing
