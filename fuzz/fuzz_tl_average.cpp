// Thermal-lens averaging: over several files read by the importer, and over the cycles or the
// mean decay of one record. Every input gives an average or a Portuguese error.
// Input: a mode byte; files mode: up to four text files separated by 0x1E; record mode: a cycle
// count byte, then (x, y) pairs of doubles.
#include "core/experimental/averaging/tl_average.h"
#include "core/experimental/experimental_engine.h"
#include "base/error.h"
#include "base/worker_pool.h"
#include "fuzz_input.h"

#include <cstdlib>

namespace {

constexpr std::size_t kMaxFiles = 4;
constexpr std::size_t kMaxSamples = 512;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velorim::numerics::limit_workers(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorim::experimental;
    velorim::fuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    try {
        if (mode % 3 == 0) {
            std::vector<std::string> files;
            while (!in.empty() && files.size() < kMaxFiles) {
                files.push_back(velorim::fuzz::scratch_file("tl" + std::to_string(files.size()) + ".txt", in.piece('\x1E')));
            }
            ExperimentalEngine engine;
            const auto average = engine.average_tl_files(files, mode / 3 % 3, 1);
            if (average.mean.size() != average.x.size()) std::abort();
            return 0;
        }
        const long cycles = in.byte() % 12;
        const auto values = in.doubles(2 * kMaxSamples);
        std::vector<double> x, y;
        for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
            x.push_back(values[i]);
            y.push_back(values[i + 1]);
        }
        velorim::fuzz::sort_pairs(x, y);
        const std::optional<long> n = cycles == 0 ? std::nullopt : std::optional<long>(cycles);
        if (mode % 3 == 1) {
            const auto average = average_tl_intra(x, y, n, mode & 0x80);
            if (average.mean.size() != average.t.size()) std::abort();
        } else {
            const auto decay = average_tl_decay(x, y, n);
            (void)decay;
        }
    } catch (const velorim::Error&) {
    }
    return 0;
}
