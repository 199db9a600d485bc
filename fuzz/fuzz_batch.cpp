// The batch: samples read from arbitrary text files, fitted together, tabled, calibrated and
// stacked. Input: a model byte, a flags byte, then up to three files separated by 0x1E; records
// are cut to a few dozen rows so that an input stays quick.
#include "core/batch/batch_engine.h"
#include "core/experimental/experimental_engine.h"
#include "base/error.h"
#include "base/worker_pool.h"
#include "fuzz_input.h"

#include <cstdlib>

namespace {

constexpr std::size_t kMaxFiles = 3;
constexpr std::size_t kMaxFileBytes = 600;
const char* const kModels[] = {"Linear", "Gaussiano", "Lorentziano", "Exp. Decaimento",
                               "Quadrático", "Sigmoide", "Nenhum"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velorim::numerics::limit_workers(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velorim::fuzz::FuzzInput in(data, size);
    const char* model = kModels[in.byte() % (sizeof kModels / sizeof kModels[0])];
    const std::uint8_t flags = in.byte();
    velorim::experimental::ExperimentalEngine engine;
    velorim::batch::BatchEngine batch(engine);
    for (std::size_t i = 0; i < kMaxFiles && !in.empty(); ++i) {
        const std::string_view text = in.piece('\x1E').substr(0, kMaxFileBytes);
        try {
            batch.add_from_file(velorim::fuzz::scratch_file("sample" + std::to_string(i) + ".txt", text), std::nullopt,
                                flags & 1, 1 + (flags >> 1 & 1));
        } catch (const velorim::Error&) {
        }
    }
    try {
        batch.fit_all(model, (flags & 4) ? std::optional<double>(1e-4) : std::nullopt);
        const auto table = batch.build_param_table();
        for (const auto& row : table.rows) {
            if (row.size() != table.headers.size()) std::abort();
        }
        (void)batch.stack_spectra();
        const auto [values, labels] = batch.parameter_series("R²");
        if (values.size() != batch.n()) std::abort();
        (void)velorim::batch::BatchEngine::calibration(values);
    } catch (const velorim::Error&) {
    }
    return 0;
}
