#pragma once
// One evaluation of a parsed expression against the name table, a parameter map and the
// variables. Names are looked up in the variables first, then the parameters, then the table.
#include "core/expr/parameter_map.h"
#include "core/expr/syntax_tree.h"
#include "core/expr/value.h"

namespace velorim::expr {

// `x` and `y` are bound when not null. Throws velorim::Error with the Portuguese description.
Value evaluate(const ParsedExpression& parsed, const ParameterMap& parameters, const Value* x, const Value* y);

}  // namespace velorim::expr
