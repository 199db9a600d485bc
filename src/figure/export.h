#pragma once
// Writing a figure to PNG (raster at a chosen dpi), PDF and SVG (vector: text stays text), each
// optionally cropped to the drawn content plus a pad ("tight"). The format follows the file
// extension.
#include <QImage>
#include <string>

#include "figure/figure.h"

namespace velorim::figure {

struct ExportOptions {
    double dpi = 300.0;       // raster resolution (PNG); vector outputs use points
    bool tight = true;
    double pad_inches = 0.1;
};

// Throws velorim::Error with the reason when the file cannot be written or the extension names
// no format (.png, .pdf, .svg, or another raster format Qt writes, such as .jpg).
void save_figure(Figure& figure, const std::string& path, const ExportOptions& options = {});
QImage render_image(Figure& figure, double dpi, bool tight = false, double pad_inches = 0.1);

}  // namespace velorim::figure
