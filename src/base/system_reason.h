#pragma once
// The operating system's reasons for a failed file operation, in the user's language: the C
// library's own texts follow the process locale and would reach the user in English.
#include <string>

namespace velorim {

// A short Portuguese phrase for an errno value ("permissão negada", "o disco está cheio").
std::string system_reason(int error_number);

}  // namespace velorim
