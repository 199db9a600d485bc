// A pseudo-Voigt holds the Gaussian (η = 0) and the Lorentzian (η = 1): fitted within those
// bounds, it can never fit a real peak worse than the better of the two.
#include "core/experimental/experimental_engine.h"
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/signal/baseline.h"
#include "core/experimental/signal/signal_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace velorim::experimental;

namespace {

struct Peak {
    const char* file;
    const char* x_channel;
    const char* y_channel;
    double xmin, xmax;
};

// Silicon's first-order line, calcite's strongest band and the two strongest polystyrene bands,
// each cut where a spectroscopist would zoom in, ALS baseline removed.
const Peak kPeaks[] = {
    {"raman-fitting/Si_raman01.txt", "Canal 1", "Canal 2", 480, 560},
    {"ramanchada2/Si_HLR633_Z010_100_40sx5.txt", "Canal 1", "Canal 2", 480, 560},
    {"ramanchada2/Sil10_iR532_Probe_100_60000msx2.txt", "Canal 4", "Canal 8", 480, 560},
    {"ramanchada2/nCal_Qontor785_z005H12_100_1x3s.txt", "Canal 1", "Canal 2", 1060, 1111},
    {"ramanchada2/PST10_iR785_OP01_40000msx4.txt", "Canal 1", "Canal 2", 980, 1025},
    {"ramanchada2/PST10_iR785_OP01_40000msx4.txt", "Canal 1", "Canal 2", 1575, 1625},
};

}  // namespace

TEST(PseudoVoigtPeaks, FitsRealPeaksAtLeastAsWellAsEitherPureShape) {
    for (const auto& peak : kPeaks) {
        SCOPED_TRACE(std::string(peak.file) + " " + std::to_string(peak.xmin));
        ExperimentalEngine engine;
        engine.load_file(std::string(VELORIM_FIXTURES_DIR "/external/") + peak.file);
        const auto [x_all, y_all] = engine.get_data_xy(peak.x_channel, peak.y_channel);
        const auto [x, y] = clip_to_range(x_all, y_all, peak.xmin, peak.xmax);
        const std::vector<double> corrected = als_corrected(y);
        const auto gauss = apply_fit(x, corrected, "Gaussiano");
        const auto lorentz = apply_fit(x, corrected, "Lorentziano");
        const auto voigt = apply_fit(x, corrected, "Pseudo-Voigt");
        ASSERT_TRUE(gauss && lorentz && voigt);
        EXPECT_GE(voigt->r2, std::max(gauss->r2, lorentz->r2) - 1e-9);
        // Widths positive and the mixing a share: the parameters mean what their labels say.
        EXPECT_GT(voigt->popt[2], 0.0);
        EXPECT_GT(voigt->popt[3], 0.0);
        EXPECT_GE(voigt->popt[4], 0.0);
        EXPECT_LE(voigt->popt[4], 1.0);
        EXPECT_GT(voigt->popt[1], peak.xmin);
        EXPECT_LT(voigt->popt[1], peak.xmax);
    }
}
