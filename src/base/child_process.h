#pragma once
// Running a piece of work that may crash, hang or exhaust memory (a third-party parser on a
// damaged file) in a forked child, so that whatever happens to it the calling program lives on.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace velorim {

struct ChildLimits {
    std::chrono::milliseconds time{30'000};
    // Address space the child may add to what it inherits. Sanitizer builds reserve huge shadow
    // mappings, so there the limit is not applied.
    std::size_t extra_memory_bytes = std::size_t{1} << 30;
    // The largest answer the parent accepts.
    std::size_t max_answer_bytes = std::size_t{512} << 20;
};

struct ChildOutcome {
    enum class Kind { Answered, Failed, OutOfMemory, Crashed, TimedOut, AnswerTooLarge, CouldNotStart };
    Kind kind = Kind::CouldNotStart;
    // The work's answer (Answered), or the message of the velorim::Error it threw (Failed).
    std::string text;
    int signal = 0;  // for Crashed
};

// Runs `work` in a child process and returns what became of it. `work` returns its answer as
// bytes; a velorim::Error it throws comes back as Failed with its message, std::bad_alloc as
// OutOfMemory. The child is killed when it passes the time limit.
ChildOutcome run_in_child(const std::function<std::string()>& work, const ChildLimits& limits = {});

}  // namespace velorim
