// Dressing an axes from the panel's style settings.
#include "plot/axes_style.h"
#include "ui/plot_ui.h"
#include "ui/theoretical_reading.h"

namespace velorim::ui {

void PlotUI::_apply_labels(figure::Axes& ax, SidebarUI* s) { plot::apply_labels(ax, read_axes_style(s)); }

void PlotUI::apply_style(figure::Axes& ax, SidebarUI* s) { plot::apply_style(ax, read_axes_style(s)); }

}  // namespace velorim::ui
