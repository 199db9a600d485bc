// The figure export on arbitrary figures: texts of any length and bytes, samples of any value
// (far outside a fixed window, NaN, infinities, zero or negative on a log axis), linear or log
// axes with or without minor ticks, PNG, PDF or SVG, tight or whole. Every input
// writes a file or reports an error, in bounded size.
#include "figure/export.h"
#include "figure/figure.h"
#include "base/error.h"
#include "fontconfig_leaks.h"
#include "fuzz_input.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

namespace {

constexpr std::size_t kMaxPoints = 256;
constexpr double kDpis[] = {20.0, 50.0, 100.0};
const char* const kFormats[] = {"png", "pdf", "svg"};
const char* const kStyles[] = {"-", "--", ":", "-.", ""};
const char* const kMarkers[] = {"", "o", "s", "x", "."};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_figure_export";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorim::figure;
    velorim::fuzz::FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    const std::uint8_t look = in.byte();
    const std::string title(in.piece('\0'));
    const std::string xlabel(in.piece('\0'));
    const auto limits = in.doubles(4);
    const auto values = in.doubles(2 * kMaxPoints);
    std::vector<double> x, y;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        x.push_back(values[i]);
        y.push_back(values[i + 1]);
    }
    try {
        Figure fig(4.0, 3.0, 100.0);
        Axes& ax = fig.add_subplot(1, 1, 0);
        LineProps props;
        props.linestyle = kStyles[look % 5];
        props.marker = kMarkers[look / 5 % 5];
        ax.plot(x, y, props);
        ax.set_title(title);
        ax.set_xlabel(xlabel);
        // Above the style and marker choices, look picks the scales and the minor ticks.
        ax.set_xscale(look / 25 % 2 ? Scale::Log : Scale::Linear);
        ax.set_yscale(look / 50 % 2 ? Scale::Log : Scale::Linear);
        if (look / 100 % 2) ax.yaxis().minor_visible = true;
        if (limits.size() == 4 && (flags & 8)) {
            ax.set_xlim(limits[0], limits[1]);
            ax.set_ylim(limits[2], limits[3]);
        }
        ExportOptions options;
        options.dpi = kDpis[flags % 3];
        options.tight = flags & 4;
        const std::string format = kFormats[flags / 16 % 3];
        const std::string path = velorim::fuzz::scratch_file("figure." + format, "");
        save_figure(fig, path, options);
        if (format == "png") {
            const QImage image(QString::fromStdString(path));
            // The figure plus an inch on each side and the pad, at most.
            const double most = (4.0 + 2.0 + 2.0 * options.pad_inches) * options.dpi + 2.0;
            if (image.isNull() || image.width() > most) std::abort();
        }
    } catch (const velorim::Error&) {
    }
    return 0;
}
