#pragma once
// The grid of colour swatches of the style tab.
#include <QStringList>
#include <functional>

class QWidget;

namespace velorim::ui {

// One swatch per colour, `columns` to a row, in list order; colour i goes to row i / columns and
// column i % columns. A colour the toolkit cannot paint is left out silently and its cell stays
// empty. Pressing a swatch calls `on_pick` with the colour's text as listed.
QWidget* build_palette(QWidget* parent, const QStringList& colors, int columns,
                       std::function<void(const QString&)> on_pick);

}  // namespace velorim::ui
