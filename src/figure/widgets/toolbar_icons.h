#pragma once
// Line icons of the navigation toolbar, painted at run time so that every action has one and they
// share one look (the platform's standard set has no pan, zoom or spacing icon).
#include <QIcon>
#include <QString>

namespace velorim::figure {

// `name`: home, back, forward, pan, zoom, logx, logy, subplots or save. Unknown names give an empty icon.
QIcon toolbar_icon(const QString& name, const QColor& ink);

}  // namespace velorim::figure
