#pragma once
// JSON text whose numbers read back exactly in their shortest form (0.1 stays "0.1", 1/3 gives
// 17 digits), with NaN written as null and infinities as the strings "inf" and "-inf". Objects
// are indented by two spaces; arrays of plain values stay on one line, so a curve of 5000
// samples is one line of the file.
#include <nlohmann/json.hpp>

#include <span>
#include <string>

namespace velorim::figure {

using Json = nlohmann::ordered_json;

// A number as the description holds it: NaN → null, ±inf → "inf"/"-inf".
Json json_number(double value);
// An array of numbers, each as json_number writes it.
Json json_numbers(std::span<const double> values);
std::string json_text(const Json& value);

}  // namespace velorim::figure
