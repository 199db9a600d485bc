// Work run in a child process: whatever happens to the child, the caller gets an outcome.
#include "base/child_process.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

using velorim::ChildLimits;
using velorim::ChildOutcome;
using velorim::run_in_child;
using Kind = ChildOutcome::Kind;

TEST(ChildProcess, EveryFateOfTheChildBecomesAnOutcome) {
    ChildLimits limits;
    // 256 MiB on top of what the child starts with; the answer limit below is 1 MiB, which the 2
    // MiB answer exceeds.
    limits.extra_memory_bytes = std::size_t{256} << 20;
    limits.max_answer_bytes = 1 << 20;
    // Only the hanging child meets the short limit; the others get all the time a loaded
    // machine may need to reach their fate.
    ChildLimits short_time = limits;
    short_time.time = std::chrono::milliseconds(300);
    struct Case {
        const char* what;
        std::function<std::string()> work;
        Kind kind;
        std::string text;
    };
    // The answer holds a NUL, so its length is given as 7; otherwise the string would end at
    // "abc". All seven bytes must come back. Leaving with status 0 but no answer counts as a
    // crash, not as an empty answer.
    const std::vector<Case> cases = {
        {"answer", [] { return std::string("abc\0def", 7); }, Kind::Answered, std::string("abc\0def", 7)},
        {"error", []() -> std::string { throw velorim::Error("mensagem do leitor"); }, Kind::Failed, "mensagem do leitor"},
        {"abort", []() -> std::string { std::abort(); }, Kind::Crashed, ""},
        {"segfault", []() -> std::string { std::raise(SIGSEGV); return {}; }, Kind::Crashed, ""},
        {"exit without answer", []() -> std::string { std::_Exit(0); }, Kind::Crashed, ""},
        {"hang", []() -> std::string { for (;;) std::this_thread::sleep_for(std::chrono::seconds(1)); }, Kind::TimedOut, ""},
        {"memory", []() -> std::string {
             // Each block is 64 MiB and is filled, so the memory is really used. Four blocks make
             // 256 MiB, so the fifth cannot fit under the limit.
             std::vector<std::vector<char>> hog;
             for (;;) hog.emplace_back(std::size_t{64} << 20, 'x');
         },
         Kind::OutOfMemory, ""},
        {"huge answer", [] { return std::string(std::size_t{2} << 20, 'x'); }, Kind::AnswerTooLarge, ""},
    };
    for (const Case& c : cases) {
        const ChildOutcome outcome = run_in_child(c.work, c.kind == Kind::TimedOut ? short_time : limits);
        EXPECT_EQ(outcome.kind, c.kind) << c.what;
        EXPECT_EQ(outcome.text, c.text) << c.what;
    }
}

TEST(ChildProcess, TheChildSeesTheCallersStateAndChangesNothingInIt) {
    int counter = 41;
    // The lambda captures by reference, yet ++counter acts on the child's copy of the memory: the
    // child answers 42 while the caller's variable stays 41.
    const ChildOutcome outcome = run_in_child([&] { return std::to_string(++counter); });
    EXPECT_EQ(outcome.kind, Kind::Answered);
    EXPECT_EQ(outcome.text, "42");
    EXPECT_EQ(counter, 41);
}
