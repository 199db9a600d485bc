#include "support/gallery_output.h"

#include "figure/export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <vector>

namespace velorim::test_support {

namespace {

// Distinct colours in the rendered figure, a cheap sign that something was drawn.
int colour_count(const QImage& image) {
    std::vector<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb c = image.pixel(x, y);
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            if (seen.size() > 64) return 64;
        }
    return static_cast<int>(seen.size());
}

}  // namespace

std::string output_path(const std::string& relative) {
    const QString path = QStringLiteral(VELORIM_TEST_OUTPUT_DIR "/") + QString::fromStdString(relative);
    QDir().mkpath(QFileInfo(path).path());
    return path.toStdString();
}

void save_gallery_png(figure::Figure& fig, const std::string& file_name) {
    const std::string path = output_path("gallery/" + file_name + ".png");
    figure::save_figure(fig, path, {kGalleryDpi, false, 0.1});
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull()) << path;
    EXPECT_GT(colour_count(image), 8) << path;
}

}  // namespace velorim::test_support
