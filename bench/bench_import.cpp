// Import of a 1,000,000-line two-column text file with decimal commas, the input that
// bench/peer/bench_peer.py (group b10) gives pandas.read_csv(decimal=',').
#include "core/experimental/experimental_engine.h"
#include "core/experimental/readers/text_reader.h"
#include "peer_inputs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Used for the file and for the in-memory text, so the two timings cover the same number of lines.
constexpr std::size_t kLines = 1'000'000;

// VELORIM_BENCH_TEXT_1M may name the file the peer script wrote (--gen text 1000000 PATH).
const std::string& text_file() {
    static const std::string path = [] {
        // A file named by the variable is used as it stands and nothing is written. Otherwise the
        // text goes to the temporary directory; the unnamed stream is destroyed at the end of its
        // statement, so the file is flushed and closed before its path is returned.
        if (const char* given = std::getenv("VELORIM_BENCH_TEXT_1M")) return std::string(given);
        const auto p = (std::filesystem::temp_directory_path() / "velorim_bench_text_1M.txt").string();
        std::ofstream(p, std::ios::binary) << peer::decimal_comma_text(kLines);
        return p;
    }();
    return path;
}

void BM_LoadFileText1M(benchmark::State& state) {
    velorim::experimental::ExperimentalEngine engine;
    for (auto _ : state) {
        engine.load_file(text_file());
        benchmark::DoNotOptimize(engine.df->channels[1].values.data());
    }
    state.counters["rows"] = static_cast<double>(engine.df->row_count());
    // Iterations times file size, from which the library derives bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(std::filesystem::file_size(text_file())));
}
BENCHMARK(BM_LoadFileText1M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseTextInMemory1M(benchmark::State& state) {
    // The text is made before the loop, so this times parsing alone, without the disk or the
    // engine.
    const std::string text = peer::decimal_comma_text(kLines);
    for (auto _ : state) {
        auto table = velorim::experimental::parse_text_table(text);
        benchmark::DoNotOptimize(table.channels[0].values.data());
    }
}
BENCHMARK(BM_ParseTextInMemory1M)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
