/*
 * Turns a list of colour names into a grid of small buttons and reports each press through a
 * callback. QColor decides which names can be painted, and the position in the list decides the
 * cell. The grid belongs to the given parent, but the caller still has to put it into a layout.
 */
#include "ui/sidebar_palette.h"

#include "ui/controls/button.h"
#include "ui/sidebar_theme.h"

#include <QColor>
#include <QGridLayout>
#include <QWidget>

namespace velorim::ui {

namespace {

constexpr int SWATCH_SIZE = 22;
constexpr int SWATCH_MARGIN = 1;

}  // namespace

// `columns` must be above zero, since it divides the index. With 8 columns, index 10 lands in row
// 1, column 2.
QWidget* build_palette(QWidget* parent, const QStringList& colors, int columns,
                       std::function<void(const QString&)> on_pick) {
    auto* grid_widget = new QWidget(parent);
    grid_widget->setObjectName("palette");
    auto* grid = new QGridLayout(grid_widget);
    grid->setContentsMargins(SWATCH_MARGIN, SWATCH_MARGIN, SWATCH_MARGIN, SWATCH_MARGIN);
    grid->setSpacing(2 * SWATCH_MARGIN);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int i = 0; i < colors.size(); ++i) {
        const QString& name = colors.at(i);
        if (!QColor::isValidColorName(name)) continue;
        // The same fill under the pointer: the swatch shows the colour it adds.
        const QString fill = QColor::fromString(name).name(QColor::HexRgb);
        auto* swatch = new controls::Button(grid_widget, QString());
        swatch->setFixedSize(SWATCH_SIZE, SWATCH_SIZE);
        swatch->setToolTip(name);
        swatch->setAccessibleName(name);
        swatch->setStyleSheet(QStringLiteral("QPushButton, QPushButton:hover, QPushButton:pressed {"
                                             " background-color: %1; border: 1px solid %2; border-radius: 3px; padding: 0; }")
                                  .arg(fill, panel::SWATCH_BORDER));
        // Both captures are copies: `name` refers to an element of `colors`, and the swatch lives
        // on after this call.
        swatch->set_action([on_pick, name] { on_pick(name); });
        grid->addWidget(swatch, i / columns, i % columns);
    }
    return grid_widget;
}

}  // namespace velorim::ui
