/*
 * Saves test pictures and checks that the artists they are about really show. save_gallery writes
 * the files, renders the figure once in full, and passes that picture to expect_drawn for each
 * kind. There the kind's artists are hidden, the figure is rendered again, and the two pictures
 * are compared pixel by pixel.
 */
#include "support/gallery_output.h"

#include "figure/axes.h"
#include "figure/legend.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <set>

namespace velorim::test_support {

namespace {

// The visibility check renders small: it asks whether pixels change, not how they look.
constexpr double kCheckDpi = 72.0;
// Fewer changed pixels than this is antialiasing noise, not an artist.
constexpr long kMinChangedPixels = 20;

std::vector<figure::Artist*> visible_of_kind(const figure::Figure& fig, const std::string& kind) {
    std::vector<figure::Artist*> out;
    for (const auto& ax : fig.axes()) {
        for (const auto& a : ax->artists()) {
            if (a->visible() && a->kind() == kind) out.push_back(a.get());
        }
        // The legend is fetched separately from artists(), so it needs its own check here.
        figure::Legend* legend = ax->get_legend();
        if (legend != nullptr && legend->visible() && legend->kind() == kind) out.push_back(legend);
    }
    return out;
}

std::string kinds_on(const figure::Figure& fig) {
    std::set<std::string> kinds;
    for (const auto& ax : fig.axes()) {
        for (const auto& a : ax->artists()) kinds.insert(a->kind());
        if (ax->get_legend() != nullptr) kinds.insert(ax->get_legend()->kind());
    }
    std::string out;
    for (const std::string& k : kinds) out += (out.empty() ? "" : ", ") + k;
    return out;
}

long changed_pixels(const QImage& a, const QImage& b) {
    // Pictures of different sizes cannot be compared by position, so every pixel of the first
    // counts as changed.
    if (a.size() != b.size()) return a.width() * static_cast<long>(a.height());
    long changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

void expect_drawn(figure::Figure& fig, const std::string& name, const std::string& kind, const QImage& whole) {
    const auto artists = visible_of_kind(fig, kind);
    // ASSERT leaves only this function, so the remaining kinds are still checked.
    ASSERT_FALSE(artists.empty()) << name << ": no " << kind << " on the figure, only " << kinds_on(fig);
    for (figure::Artist* a : artists) a->set_visible(false);
    const QImage without = figure::render_image(fig, kCheckDpi);
    // Only visible artists were hidden, so this restores the figure exactly. The next kind is
    // compared with the same full picture and depends on it.
    for (figure::Artist* a : artists) a->set_visible(true);
    EXPECT_GE(changed_pixels(whole, without), kMinChangedPixels) << name << ": the " << kind << " draws nothing";
}

}  // namespace

std::string output_path(const std::string& relative) {
    const QString path = QStringLiteral(VELORIM_TEST_OUTPUT_DIR "/") + QString::fromStdString(relative);
    // Names may contain folders, so the parent is created before anything is saved.
    QDir().mkpath(QFileInfo(path).path());
    return path.toStdString();
}

void save_gallery(figure::Figure& fig, const std::string& name, const std::vector<std::string>& drawn_kinds,
                  const GalleryOptions& options) {
    const std::string png = output_path("gallery/" + name + ".png");
    figure::save_figure(fig, png, options.png);
    // Reading the file back proves that it is a decodable image.
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull()) << png;
    if (options.pdf) {
        const std::string pdf = output_path("gallery/" + name + ".pdf");
        // The PDF takes the same export options as the PNG.
        figure::save_figure(fig, pdf, options.png);
        EXPECT_GT(QFileInfo(QString::fromStdString(pdf)).size(), 1000) << pdf;
    }
    const QImage whole = figure::render_image(fig, kCheckDpi);
    for (const std::string& kind : drawn_kinds) expect_drawn(fig, name, kind, whole);
}

}  // namespace velorim::test_support
