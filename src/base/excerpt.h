#pragma once
// Input echoed in a message is cut to a readable length, so a huge name or path cannot make a
// huge message.
#include <cstddef>
#include <string>
#include <string_view>

namespace velorim {

inline constexpr std::size_t kEchoedChars = 120;

// `text` whole when it has at most `max_chars` characters, else its start (cut between UTF-8
// characters) followed by "…".
std::string excerpt(std::string_view text, std::size_t max_chars = kEchoedChars);

}  // namespace velorim
