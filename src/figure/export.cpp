/*
 * Writes a figure to a raster or vector file chosen by the path's suffix. Both routes ask
 * paint_area for the region at the output resolution, let paint render it, and then call
 * restore_layout, because laying out at another dpi changes the state the figure keeps for hit
 * tests. Raster output goes through render_image, which restores the layout itself, while
 * save_figure does so for PDF and SVG. Failures to write are reported as velorim::Error.
 */
#include "figure/export.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "figure/png_writer.h"
#include "base/error.h"

namespace velorim::figure {

namespace {

constexpr double kVectorDpi = 72.0;          // one device unit per point
constexpr double kMaxRasterPixels = 2.0e8;   // ~800 MB of pixels is the most we allocate

// The area to paint, in device pixels at `dpi`, and the offset of the figure inside it.
QRectF paint_area(Figure& fig, double dpi, bool tight, double pad) {
    const QRectF full(0.0, 0.0, fig.width_in() * dpi, fig.height_in() * dpi);
    return tight ? fig.tight_bbox(dpi, pad) : full;
}

void paint(Figure& fig, QPainter& painter, const QRectF& area, double dpi) {
    // The background is filled before the translation, so it starts at the output's corner. The
    // shift then brings the area's corner to the origin: with left = 30 and top = 20, figure pixel
    // (30, 20) lands on (0, 0).
    painter.fillRect(QRectF(0.0, 0.0, area.width(), area.height()), fig.facecolor());
    painter.translate(-area.left(), -area.top());
    fig.render(painter, fig.width_in() * dpi, fig.height_in() * dpi, dpi);
}

// Lays the axes out again at the figure's own resolution, so a canvas that shows it keeps
// correct hit tests after an export at another dpi.
void restore_layout(Figure& fig) { fig.tight_bbox(fig.dpi(), 0.0); }

std::string lower_suffix(const std::string& path) {
    // Lower case lets "Plot.PNG" match the comparisons and the format list in save_figure.
    return QFileInfo(QString::fromStdString(path)).suffix().toLower().toStdString();
}

}  // namespace

QImage render_image(Figure& fig, double dpi, bool tight, double pad_inches) {
    const QRectF area = paint_area(fig, dpi, tight, pad_inches);
    // Rounded up so that a fractional last pixel is not cut off, and kept at 1 or more so the
    // image is not null for an empty area.
    const int w = std::max(1, static_cast<int>(std::ceil(area.width())));
    const int h = std::max(1, static_cast<int>(std::ceil(area.height())));
    // Multiplied as double because the product can exceed an int: 50000 × 50000 is 2.5e9. The test
    // precedes the allocation of the image.
    if (static_cast<double>(w) * h > kMaxRasterPixels) {
        throw velorim::Error("Imagem grande demais para exportar (" + std::to_string(w) + " × " +
                             std::to_string(h) + " pixels)");
    }
    const bool opaque = fig.facecolor().alpha() == 255;
    QImage image(w, h, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // An inch is 0.0254 m, so 100 dpi is stored as 3937 dots per metre.
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // A new QImage has undefined contents, and a translucent face colour is blended over what is
    // already there.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is returned.
        QPainter painter(&image);
        paint(fig, painter, area, dpi);
    }
    restore_layout(fig);
    return image;
}

void save_figure(Figure& fig, const std::string& path, const ExportOptions& opt) {
    const std::string suffix = lower_suffix(path);
    const QString qpath = QString::fromStdString(path);
    if (suffix == "png") {
        const QImage image = render_image(fig, opt.dpi, opt.tight, opt.pad_inches);
        QString reason;
        if (!write_png(image, qpath, &reason)) {
            throw velorim::Error("Não foi possível gravar a imagem \"" + path + "\": " +
                                 reason.toStdString());
        }
        return;
    }
    // pdf and svg are excluded whatever the image plugins report, so they stay vector output.
    if (suffix != "pdf" && suffix != "svg" &&
        QImageWriter::supportedImageFormats().contains(QByteArray::fromStdString(suffix))) {
        // Other raster formats the platform can write (jpg, bmp, tif, ...).
        QImage image = render_image(fig, opt.dpi, opt.tight, opt.pad_inches);
        QImageWriter writer(qpath, QByteArray::fromStdString(suffix));
        // RGB32 has no alpha channel, so transparency is not kept in these formats.
        if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
            throw velorim::Error("Não foi possível gravar a imagem \"" + path + "\": " +
                                 writer.errorString().toStdString());
        }
        return;
    }
    if (suffix != "pdf" && suffix != "svg") {
        throw velorim::Error("Formato de arquivo não suportado: \"" + path +
                             "\" (use .png, .pdf ou .svg)");
    }
    // Vector output ignores opt.dpi and works in points: a width of 6.4 in becomes 460.8 units.
    const QRectF area = paint_area(fig, kVectorDpi, opt.tight, opt.pad_inches);
    const QSizeF size_pt(std::max(1.0, area.width()), std::max(1.0, area.height()));
    if (suffix == "pdf") {
        QPdfWriter writer(qpath);
        writer.setResolution(static_cast<int>(kVectorDpi));
        // ExactMatch keeps the figure's own size instead of snapping to a standard page of similar
        // size. With zero margins the painter's origin is the page corner.
        writer.setPageSize(QPageSize(size_pt, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator("Velorim");
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw velorim::Error("Não foi possível gravar o PDF \"" + path + "\"");
        }
        paint(fig, painter, area, kVectorDpi);
        painter.end();
    } else {
        QSvgGenerator generator;
        generator.setFileName(qpath);
        generator.setResolution(static_cast<int>(kVectorDpi));
        // The size takes whole units, so 460.8 becomes 461, while the view box below keeps the
        // fraction and with it the drawing's true proportions.
        generator.setSize(QSize(static_cast<int>(std::ceil(size_pt.width())),
                                static_cast<int>(std::ceil(size_pt.height()))));
        generator.setViewBox(QRectF(QPointF(0, 0), size_pt));
        QPainter painter;
        if (!painter.begin(&generator)) {
            throw velorim::Error("Não foi possível gravar o SVG \"" + path + "\"");
        }
        paint(fig, painter, area, kVectorDpi);
        painter.end();
    }
    restore_layout(fig);
    // Reached just by the vector formats, as the raster branches return earlier. It catches the
    // case where painting started but no file is there afterwards.
    if (!QFileInfo::exists(qpath)) {
        throw velorim::Error("Não foi possível gravar o arquivo \"" + path + "\"");
    }
}

}  // namespace velorim::figure
