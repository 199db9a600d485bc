// Real Raman spectra: cut to the band of interest, ALS baseline removed, then deconvolved.
#include "core/experimental/signal/baseline.h"
#include "core/experimental/experimental_engine.h"
#include "core/experimental/raman/raman.h"
#include "core/experimental/signal/signal_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace velorim::experimental;

namespace {

// One row of the table: where the spectrum lies, how to cut and fit it, and what must come out.
// The test walks centres by index against a fit sorted by position, so a row listed out of order
// would fail on a good fit.
struct Band {
    const char* file;
    const char* x_channel;
    const char* y_channel;
    double xmin, xmax;
    int peaks;
    // Also decides how the fitted parameters are unpacked: the exact text "Pseudo-Voigt" means
    // five per peak, anything else three.
    const char* shape;
    std::vector<double> centres;  // expected, in ascending order
    double tolerance;             // cm⁻¹
    double min_r2;
};

// The two vectors run in parallel: widths[j] belongs to the peak at centres[j].
struct Fitted {
    std::vector<double> centres, widths;
    double r2;
};

Fitted deconvolve(const Band& band) {
    ExperimentalEngine engine;
    engine.load_file(std::string(VELORIM_FIXTURES_DIR "/external/") + band.file);
    const auto [x_all, y_all] = engine.get_data_xy(band.x_channel, band.y_channel);
    // Clipping comes first, so the baseline is estimated from the chosen window alone and signal
    // outside it has no influence.
    const auto [x, y] = clip_to_range(x_all, y_all, band.xmin, band.xmax);
    const std::vector<double> corrected = als_corrected(y);
    const DeconvolutionResult r = raman_deconvolution(x, corrected, band.peaks, band.shape);
    // Stride of one peak within the flat parameter vector. With three per peak, the second peak (j
    // = 1) has its centre at index 4 and its width at index 5.
    const std::size_t k = std::string(band.shape) == "Pseudo-Voigt" ? 5 : 3;
    Fitted f{{}, {}, r.r2};
    std::vector<std::pair<double, double>> peaks;
    // The width is taken by magnitude, so a negative fitted value reports the same width as a
    // positive one.
    for (std::size_t j = 0; j < r.components.size(); ++j) peaks.emplace_back(r.params[j * k + 1], std::abs(r.params[j * k + 2]));
    // Pairs sort by centre first, which gives the ascending order the table assumes while keeping
    // each width with its own peak.
    std::sort(peaks.begin(), peaks.end());
    for (const auto& [c, w] : peaks) {
        f.centres.push_back(c);
        f.widths.push_back(w);
    }
    return f;
}

}  // namespace

// Each band cut where a spectroscopist would zoom in. Silicon's room-temperature line lies at
// 520.7 cm⁻¹; the 633 nm Horiba file is not calibrated and puts it at 518.7. The polystyrene
// window spans its fluorescence background, which the ALS baseline removes.
TEST(RamanRealSpectra, BandCentresWhereASpectroscopistExpectsThem) {
    const std::vector<Band> bands = {
        {"raman-fitting/Si_raman01.txt", "Canal 1", "Canal 2", 450, 600, 1, "Pseudo-Voigt", {520.7}, 1.0, 0.99},
        {"ramanchada2/Si_HLR633_Z010_100_40sx5.txt", "Canal 1", "Canal 2", 480, 560, 1, "Lorentziano", {518.7}, 1.0, 0.99},
        {"ramanchada2/Sil10_iR532_Probe_100_60000msx2.txt", "Canal 4", "Canal 8", 450, 600, 1, "Lorentziano", {520.0}, 1.0, 0.95},
        {"raman-fitting/testDW38C_pos1.txt", "Canal 1", "Canal 2", 1100, 1750, 2, "Lorentziano", {1340.0, 1580.0}, 10.0, 0.9},
        {"ramanchada2/PST10_iR785_OP01_40000msx4.txt", "Canal 1", "Canal 2", 900, 1700, 2, "Lorentziano", {1001.4, 1602.0}, 2.0, 0.8},
        {"ramanchada2/nCal_Qontor785_z005H12_100_1x3s.txt", "Canal 1", "Canal 2", 1060, 1111, 1, "Lorentziano", {1087.9}, 1.0, 0.95},
    };
    for (const auto& band : bands) {
        const Fitted f = deconvolve(band);
        std::printf("%s:", band.file);
        for (std::size_t j = 0; j < f.centres.size(); ++j) std::printf("  x0=%.2f w=%.2f", f.centres[j], f.widths[j]);
        std::printf("  R2=%.4f\n", f.r2);
        // Must stay fatal: the loop below indexes band.centres by the fitted count.
        ASSERT_EQ(f.centres.size(), band.centres.size()) << band.file;
        for (std::size_t j = 0; j < f.centres.size(); ++j) EXPECT_NEAR(f.centres[j], band.centres[j], band.tolerance) << band.file;
        EXPECT_GT(f.r2, band.min_r2) << band.file;
    }
}
