// Draws the batch figures into the tests' gallery folder (batch_*.png) for a person to look at;
// each picture is also checked to show the artists its figure is for. gallery_batch_reference.py
// draws the same content with matplotlib.
#include "plot/plot_engine.h"

#include "core/batch/batch_engine.h"
#include "figure/export.h"
#include "figure/figure.h"

#include "support/gallery_output.h"

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <cmath>

using namespace velorim;
using test_support::kGalleryDpi;

namespace {

constexpr int kSamples = 6;
constexpr int kFittedSamples = 5;  // the last sample stays without a fit
constexpr int kPoints = 80;

// `kinds` are the artists the picture is about, each of which must show.
void save(figure::Figure& fig, const std::string& name, const std::vector<std::string>& kinds) {
    test_support::save_gallery(fig, "batch_" + name, kinds);
}

// Gaussian bands drifting right and widening, with a fixed ripple standing in for noise; the
// third sample was given "red" by hand.
struct GalleryBatch {
    experimental::ExperimentalEngine exp;
    batch::BatchEngine batch{exp};

    GalleryBatch() {
        const auto gauss = experimental::model_by_name("Gaussiano");
        for (int i = 0; i < kSamples; ++i) {
            const std::vector<double> p{1.0 + 0.3 * i, 3.0 + 0.8 * i, 0.8 + 0.1 * i};
            std::vector<double> x(kPoints);
            for (int k = 0; k < kPoints; ++k) x[k] = 10.0 * k / (kPoints - 1);
            auto y = (*gauss)(x, p);
            for (int k = 0; k < kPoints; ++k) y[k] += 0.04 * std::sin(37.0 * x[k] + i);
            auto& s = batch.add_sample("amostra_0" + std::to_string(i + 1), x, y,
                                       i == 2 ? std::optional<std::string>("red") : std::nullopt);
            if (i < kFittedSamples) {
                s.model = "Gaussiano";
                s.func = gauss;
                s.popt = p;
                s.plabels = std::vector<std::string>{"A", "μ", "σ"};
                s.r2 = 0.995 - 0.002 * i;
                s.derived = batch::BatchEngine::_derive("Gaussiano", p);
            }
        }
    }
};

struct BatchGallery : ::testing::Test {
    plot::PlotEngine engine;
    GalleryBatch data;
    figure::Figure fig{10.0, 7.0, kGalleryDpi};
};

const std::vector<std::string> kTableKeys{"A", "μ", "σ"};
const std::vector<std::string> kDerivedKeys{"FWHM"};

}  // namespace

TEST_F(BatchGallery, Overlay) {
    auto& ax = fig.add_subplot(1, 1, 0);
    engine.plot_batch_overlay(ax, data.batch.samples, true, 2.6, "o");
    ax.set_xlabel("Deslocamento (u.a.)");
    ax.set_ylabel("Intensidade");
    save(fig, "overlay", {"line"});
}

TEST_F(BatchGallery, Calibration) {
    auto& ax = fig.add_subplot(1, 1, 0);
    const auto calib = batch::BatchEngine::calibration(
        std::vector<double>{0.12, 0.25, 0.31, 0.47, 0.55, 0.69},
        std::vector<std::string>{"0,5 mM", "1 mM", "2 mM", "4 mM", "8 mM", "16 mM"},
        std::vector<double>{0.02, 0.03, 0.02, 0.04, 0.03, 0.05});
    engine.plot_calibration(ax, calib, std::string(plot::PlotEngine::FIT_RED), "#2c3e50", true, "θ");
    ax.set_title("Calibração: θ vs. Amostra");
    save(fig, "calibration", {"errorbar", "line"});
}

TEST_F(BatchGallery, CalibrationOfEqualValues) {
    auto& ax = fig.add_subplot(1, 1, 0);
    engine.plot_calibration(ax, batch::BatchEngine::calibration(std::vector<double>{0.4, 0.4, 0.4}));
    save(fig, "calibration_flat", {"line"});
}

TEST_F(BatchGallery, Table) {
    auto& ax = fig.add_subplot(1, 1, 0);
    const auto table = data.batch.build_param_table(kTableKeys, true, kDerivedKeys);
    engine.plot_table(ax, table.headers, table.rows, std::string("Parâmetros de Ajuste por Amostra"));
    save(fig, "table", {"table"});
}

// The overlay above its table, in the proportions the fit-table figure uses.
TEST_F(BatchGallery, OverlayAboveTable) {
    figure::GridOptions grid;
    grid.rows = 2;
    grid.height_ratios = {2.2, 1.0};
    auto params = fig.subplot_params();
    params.hspace = 0.35;
    fig.set_subplot_params(params);
    const auto axes = fig.subplots(grid);
    engine.plot_batch_overlay(*axes[0], data.batch.samples);
    axes[0]->set_title("Ajuste em lote por amostra", 12.0, 8.0);
    const auto table = data.batch.build_param_table(kTableKeys, true, kDerivedKeys);
    engine.plot_table(*axes[1], table.headers, table.rows, std::string("Parâmetros de Ajuste por Amostra"));
    save(fig, "fit_table", {"line", "table"});
}

TEST_F(BatchGallery, SpectraStack) {
    auto& overlay = fig.add_subplot(1, 1, 0);
    engine.plot_batch_overlay(overlay, data.batch.samples);  // gives the samples their colours
    fig.clear();
    auto& ax = fig.add_subplot(1, 1, 0);
    engine.plot_spectra_stack(ax, data.batch.stack_spectra(0.6, true), 1.2);
    ax.set_xlabel("Deslocamento (u.a.)");
    save(fig, "spectra_stack", {"line"});
}
