#pragma once
// The one error type of the engines: its message is the Portuguese text the user sees.
#include <stdexcept>
#include <string>

namespace velorim {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace velorim
