#pragma once
// Reading a parameter list and resolving its deferred parameters.
#include "core/expr/parameter_map.h"
#include "core/expr/value.h"

#include <string_view>

namespace velorim::expr {

ParameterMap read_parameter_list(std::string_view text);

// `x` and `y` are 0 when null.
ParameterMap resolve_parameters(const ParameterMap& parameters, const Value* x, const Value* y);

bool has_deferred(const ParameterMap& parameters);

}  // namespace velorim::expr
