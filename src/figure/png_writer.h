#pragma once
// A small PNG encoder tuned for figures: one fixed row filter and a light deflate level, which
// writes a 300 dpi figure several times faster than the general-purpose encoder while staying
// close in size (plots are mostly flat colour). The image's dots per metre go into pHYs.
#include <QImage>
#include <QString>

namespace velorim::figure {

// Returns false and sets `error` when the file cannot be written.
bool write_png(const QImage& image, const QString& path, QString* error);

}  // namespace velorim::figure
