#pragma once
// The catalogue as one table: a row per model with everything the program knows about it. Row i
// describes ModelId i; the build checks that, so adding a model means adding its enumerator, its
// kernel and one row.
#include "core/experimental/fitting/initial_guess.h"
#include "core/experimental/fitting/model_kernels.h"
#include "core/experimental/fitting/model_id.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace velorim::experimental {

struct ParameterLabels {
    std::array<std::string_view, kMaxModelParams> names{};
    std::size_t count = 0;
};

struct ModelRow {
    ModelId id;
    std::string_view name;       // as the user reads and types it
    kernels::Kernel kernel;
    kernels::Jacobian jacobian;  // none: the fits take finite differences
    GuessRule guess;             // none: the model has its own multi-start fit
    ParameterLabels labels;      // one per parameter, in argument order
};

// Every row, in catalogue order (the order of the automatic search and of its ties).
std::span<const ModelRow> model_rows();
const ModelRow& model_row(ModelId id);

}  // namespace velorim::experimental
