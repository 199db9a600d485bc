#include "core/experimental/fitting/thermal_lens.h"
#include "core/experimental/averaging/tl_average.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <functional>
#include <numbers>
#include <random>

using namespace velorim::experimental;

namespace {

using Channels = std::vector<std::vector<double>>;

// Files by name; a name not in the map fails to load.
ChannelLoader loader(std::map<std::string, Channels> files) {
    return [files = std::move(files)](const std::string& path) {
        const auto it = files.find(path);
        if (it == files.end()) throw velorim::Error("Falha na Extração de Dados: arquivo ausente");
        return it->second;
    };
}

std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const velorim::Error& e) {
        return e.what();
    }
    return "(sem erro)";
}

// A chopped record: `periods` repetitions of a shape, `per_period` samples each.
struct Record {
    std::vector<double> x, y;
};

Record periodic(double periods, std::size_t per_period, double dt, const std::function<double(double)>& shape) {
    Record r;
    const auto n = static_cast<std::size_t>(std::lround(periods * static_cast<double>(per_period)));
    for (std::size_t i = 0; i < n; ++i) {
        const double phase = static_cast<double>(i % per_period) / static_cast<double>(per_period);
        r.x.push_back(static_cast<double>(i) * dt);
        r.y.push_back(shape(phase));
    }
    return r;
}

// Samples every dt of a record whose period is not a whole number of samples; `cycle_gain`
// scales each cycle by its index.
Record sampled(double periods, double period, double dt, const std::function<double(double)>& shape,
               const std::function<double(std::size_t)>& cycle_gain = [](std::size_t) { return 1.0; }) {
    Record r;
    const auto n = static_cast<std::size_t>(std::floor(periods * period / dt));
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) * dt;
        const double cycles = std::floor(t / period);
        r.x.push_back(t);
        r.y.push_back(cycle_gain(static_cast<std::size_t>(cycles)) * shape(t / period - cycles));
    }
    return r;
}

double smooth_bump(double phase) { return 2.0 + std::sin(2.0 * std::numbers::pi * phase); }

// Low for a quarter cycle, then a jump to 4 and a straight fall back towards 1. On whole-sample
// periods the cycle grid lies on the samples, so the mean cycle is known exactly.
double drop_then_fall(double phase) { return phase < 0.25 ? 1.0 : 4.0 - 3.0 * (phase - 0.25) / 0.75; }

}  // namespace

TEST(AverageTlFiles, ResamplesLaterFilesOnTheFirstAcceptedGrid) {
    // "mono" has one channel and "lost" does not load: both are skipped, so "ref" sets the grid.
    // "wide" covers more than the grid; "narrow" less, and is continued along its end segments.
    const auto load = loader({
        {"mono", {{1, 2, 3}}},
        {"ref", {{2, 0, 1, 3}, {12, 10, 11, 13}}},  // unsorted on purpose: sorted by x
        {"wide", {{-1, 4}, {0, 10}}},               // y = 2x + 2
        {"narrow", {{1, 2}, {5, 7}}},               // y = 2x + 3, known only on [1, 2]
    });
    const std::vector<std::string> files = {"mono", "lost", "ref", "wide", "narrow"};
    const FileAverage avg = average_tl_files(files, load, 0, 1);
    EXPECT_EQ(avg.n_files, 3u);
    ASSERT_EQ(avg.x, (std::vector<double>{0, 1, 2, 3}));
    const std::vector<std::vector<double>> values = {{10, 11, 12, 13}, {2, 4, 6, 8}, {3, 5, 7, 9}};
    for (std::size_t j = 0; j < 4; ++j) {
        const double mean = (values[0][j] + values[1][j] + values[2][j]) / 3.0;
        double ss = 0.0;
        for (const auto& v : values) ss += (v[j] - mean) * (v[j] - mean);
        EXPECT_NEAR(avg.mean[j], mean, 1e-12);
        EXPECT_NEAR(avg.std_dev[j], std::sqrt(ss / 3.0), 1e-12);
    }
}

TEST(AverageTlFiles, OneFileHasZeroDeviationAndNoFileFails) {
    const auto load = loader({{"a", {{0, 1, 2}, {5, 6, 7}}}, {"mono", {{0, 1}}}, {"one", {{4}, {1}}},
                              {"still", {{3, 3, 3}, {1, 2, 3}}}});
    const std::vector<std::string> one = {"a"};
    const FileAverage avg = average_tl_files(one, load, 0, 1);
    EXPECT_EQ(avg.mean, (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(avg.std_dev, (std::vector<double>{0, 0, 0}));

    // Later files of one sample or of a single time cannot be resampled and are skipped.
    const std::vector<std::string> unusable = {"a", "one", "still"};
    const FileAverage kept = average_tl_files(unusable, load, 0, 1);
    EXPECT_EQ(kept.n_files, 1u);
    EXPECT_EQ(kept.mean, avg.mean);

    for (const std::vector<std::string>& files : {std::vector<std::string>{"mono", "lost"}, std::vector<std::string>{}})
        EXPECT_EQ(message_of([&] { average_tl_files(files, load, 0, 1); }), "Nenhum arquivo TL válido foi carregado.");
    EXPECT_EQ(message_of([&] { average_tl_files(one, load, 0, 7); }), "Nenhum arquivo TL válido foi carregado.");
}

TEST(AverageTlIntra, CountsWholeCyclesAndHonoursTheRequestedCount) {
    const double period = 20.2;  // 40.4 samples
    const Record r = sampled(2.5, period, 0.5, smooth_bump);
    struct Case {
        std::optional<long> requested;
        std::size_t used;
    };
    for (const Case c : {Case{std::nullopt, 2}, Case{0, 2}, Case{5, 2}, Case{1, 1}}) {
        const CycleAverage avg = average_tl_intra(r.x, r.y, c.requested, true);
        EXPECT_EQ(avg.n_cycles, c.used);
        EXPECT_NEAR(avg.period / period, 1.0, 5e-3);
        ASSERT_EQ(avg.t.size(), 200u);
        EXPECT_DOUBLE_EQ(avg.t[0], 0.0);
        EXPECT_DOUBLE_EQ(avg.t[199], 199.0 * avg.period / 200.0);
    }
    // Normalised cycles span [0, 1]; cycles of one shape deviate only by their sampling.
    const CycleAverage avg = average_tl_intra(r.x, r.y, std::nullopt, true);
    EXPECT_NEAR(*std::max_element(avg.mean.begin(), avg.mean.end()), 1.0, 2e-3);
    EXPECT_NEAR(*std::min_element(avg.mean.begin(), avg.mean.end()), 0.0, 2e-3);
    EXPECT_LT(*std::max_element(avg.std_dev.begin(), avg.std_dev.end()), 5e-3);
    const CycleAverage raw = average_tl_intra(r.x, r.y, std::nullopt, false);
    EXPECT_NEAR(raw.mean[50], 3.0, 5e-3);  // the top of the bump, less what a chord cuts off (0.003)
}

TEST(AverageTlIntra, SampleDeviationOverCyclesAndZerosForOne) {
    // The second cycle swings 1.2 times as far: values 2 + s, 2 + 1.2s, 2 + s deviate by 0.2|s|/√3.
    const double period = 40.37;
    auto swing = [](double phase) { return std::sin(2.0 * std::numbers::pi * phase); };
    Record r = sampled(3.2, period, 1.0, swing, [](std::size_t k) { return k == 1 ? 1.2 : 1.0; });
    for (auto& v : r.y) v += 2.0;
    const CycleAverage avg = average_tl_intra(r.x, r.y, std::nullopt, false);
    ASSERT_EQ(avg.n_cycles, 3u);
    ASSERT_NEAR(avg.period / period, 1.0, 5e-3);
    for (std::size_t j = 0; j < 200; j += 37)
        EXPECT_NEAR(avg.std_dev[j], 0.2 * std::abs(swing(avg.t[j] / period)) / std::sqrt(3.0), 5e-3) << j;
    const CycleAverage one = average_tl_intra(r.x, r.y, 1, false);
    EXPECT_EQ(one.n_cycles, 1u);
    EXPECT_EQ(one.std_dev, std::vector<double>(200, 0.0));
}

TEST(AverageTlIntra, FailureMessages) {
    std::vector<double> ramp_x, ramp_y;
    for (int i = 0; i < 300; ++i) {
        ramp_x.push_back(i);
        ramp_y.push_back(0.5 * i);
    }
    const std::string no_period =
        "Não foi possível detectar períodos no sinal.\nVerifique se o sinal possui ciclos repetitivos.";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Record r = periodic(3.0, 40, 0.25, smooth_bump);
    // A logger whose clock ticks once per cycle, and a periodic record on a logarithmic time axis:
    // a period read as a sample lag means nothing on either.
    Record coarse = periodic(4.0, 6, 1.0, smooth_bump);
    for (std::size_t i = 0; i < coarse.x.size(); ++i) coarse.x[i] = std::floor(static_cast<double>(i) / 6.0);
    Record logarithmic = periodic(50.0, 40, 1.0, smooth_bump);
    for (std::size_t i = 0; i < logarithmic.x.size(); ++i) logarithmic.x[i] = 1e-6 * std::pow(1e9, static_cast<double>(i) / 2000.0);
    // A hundred rows a microsecond apart and a last one a kilosecond later.
    Record gap = periodic(10.0, 10, 1e-6, smooth_bump);
    gap.x.back() = 1e3;
    // Periods shorter than four samples leave no window that can be resampled.
    const Record fast = periodic(60.0, 3, 1.0, smooth_bump);
    const std::string uneven =
        "O tempo do sinal não é amostrado a intervalos regulares.\nA média de ciclos requer um passo de tempo constante.";
    const std::vector<double> one = {1.0};
    const std::vector<double> flat_x(r.x.size(), 2.0);

    struct Case {
        std::vector<double> x, y;
        std::optional<long> n;
        std::string message;
    };
    const std::vector<Case> cases = {
        {ramp_x, ramp_y, std::nullopt, no_period},
        {one, one, std::nullopt, no_period},
        {{}, {}, std::nullopt, no_period},
        {r.x, std::vector<double>(r.x.size(), nan), std::nullopt, no_period},
        {flat_x, r.y, std::nullopt, no_period},
        {r.x, r.y, -1, "Período detectado (10) maior que o sinal total."},
        {coarse.x, coarse.y, std::nullopt, uneven},
        {logarithmic.x, logarithmic.y, std::nullopt, uneven},
        {gap.x, gap.y, std::nullopt, uneven},
        {fast.x, fast.y, std::nullopt, "Nenhum ciclo completo encontrado no sinal."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(message_of([&] { average_tl_intra(c.x, c.y, c.n, true); }), c.message) << c.message;
}

TEST(AverageTlDecay, RotatesToTheMaximumAndStopsAtTheMinimum) {
    const Record r = periodic(4.0, 200, 0.01, drop_then_fall);
    const DecayAverage d = average_tl_decay(r.x, r.y, std::nullopt);
    EXPECT_EQ(d.n_cycles, 3u);  // the last sample falls one step short of a fourth whole cycle
    EXPECT_NEAR(d.period, 2.0, 1e-12);
    // The maximum (4) sits at grid index 50; rotated, the fall runs over 150 samples and the first
    // minimum is the low quarter that moved to the end, at index 150.
    ASSERT_EQ(d.mean.size(), 151u);
    for (std::size_t k = 0; k < 150; k += 29) EXPECT_NEAR(d.mean[k], 1.0 - static_cast<double>(k) / 200.0, 1e-9) << k;
    EXPECT_NEAR(d.mean[150], 0.25, 1e-9);
    EXPECT_NEAR(d.t[1], 0.01, 1e-12);
    EXPECT_NEAR(d.t[150], 1.5, 1e-9);
    EXPECT_LT(*std::max_element(d.std_dev.begin(), d.std_dev.end()), 1e-12);
}

TEST(AverageTlDecay, EarlyMinimumFallsBackToHalfTheCycleAndZeroTopDividesByOne) {
    // A sawtooth climbing -199 … 0 and dropping at once: the minimum follows the maximum directly.
    auto saw = [](double phase) { return phase * 200.0 - 199.0; };
    const Record r = periodic(3.0, 200, 1.0, saw);
    const DecayAverage z = average_tl_decay(r.x, r.y, std::nullopt);
    ASSERT_EQ(z.mean.size(), 101u);
    EXPECT_EQ(z.mean[0], 0.0);       // the top is 0, so nothing is divided by it
    EXPECT_EQ(z.mean[1], -199.0);    // rotated: the drop to the cycle start comes next
    EXPECT_EQ(z.mean[100], -100.0);

    Record lowered = r;
    for (auto& v : lowered.y) v -= 1.0;  // top -1: divided by -1, deviation by 1
    const DecayAverage d = average_tl_decay(lowered.x, lowered.y, std::nullopt);
    EXPECT_EQ(d.mean[0], 1.0);
    EXPECT_EQ(d.mean[1], 200.0);
}

TEST(AverageTlRecovery, ChoppedRecordGivesThePeriodAndAShenDecay) {
    // Ten and a half chopper periods of 200 samples; each period the lens forms anew from the
    // relaxed state (the dark phase is shorter than one sample), with 2 % Gaussian noise.
    constexpr std::size_t kPerPeriod = 200;
    constexpr double kDt = 1e-4, kIp = 2.5, kTheta = 0.3, kTc = 0.002;
    std::mt19937_64 rng(20261220);
    std::normal_distribution<double> noise(0.0, 0.02 * kIp);
    Record r;
    for (std::size_t i = 0; i < kPerPeriod * 21 / 2; ++i) {
        const double phase = static_cast<double>(i % kPerPeriod) * kDt;
        const double lens = 1.0 - kTheta / (1.0 + 2.0 * kTc / std::max(phase, 1e-30));
        r.x.push_back(static_cast<double>(i) * kDt);
        r.y.push_back(kIp * lens * lens + noise(rng));
    }
    const DecayAverage d = average_tl_decay(r.x, r.y, std::nullopt);
    EXPECT_EQ(d.n_cycles, 10u);
    EXPECT_NEAR(d.period / kDt, static_cast<double>(kPerPeriod), 1.0);
    EXPECT_DOUBLE_EQ(d.mean[0], 1.0);

    MultiStartLimits limits;
    limits.stop_r2 = 0.99;  // noise keeps R² below the default stop; θ is what is checked
    const ThermalLensFit fit = fit_thermal_lens_robust(d.t, d.mean, "Lente Térmica (Shen)", limits);
    EXPECT_NEAR(fit.params[1] / kTheta, 1.0, 0.02) << "θ = " << fit.params[1];
}
