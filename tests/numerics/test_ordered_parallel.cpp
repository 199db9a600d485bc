/*
 * Checks run_ordered, which computes results for indices possibly on several threads and hands
 * them to a decision callback in index order. A decision returning true ends the loop, and an
 * exception surfaces at the index that raised it. The tests also cover the worker limit,
 * cancellation of work past the stop, and loops nested in loops.
 */
#include "base/cancellation.h"
#include "base/ordered_parallel.h"
#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vn = velorim::numerics;

namespace {

// Busy work whose length varies with the index, so later indices often finish first.
int slow_square(std::size_t i) {
    // The delays for i = 0 to 5 are 0, 400, 800, 200, 600 and 0 µs, so with several threads index
    // 3 can finish before index 1.
    std::this_thread::sleep_for(std::chrono::microseconds(200 * ((i * 7) % 5)));
    return static_cast<int>(i * i);
}

}  // namespace

TEST(OrderedParallel, DecisionsSeeResultsInIndexOrderAndStopWhereAPlainLoopWould) {
    std::vector<std::size_t> seen;
    vn::run_ordered<int>(
        40, [](std::size_t i) { return slow_square(i); },
        [&](std::size_t i, int& square) {
            EXPECT_EQ(square, static_cast<int>(i * i));
            seen.push_back(i);
            // 10² = 100 is the first square to satisfy this, and index 10 is recorded before the
            // stop, so eleven entries are expected.
            return square >= 100;
        });
    const std::vector<std::size_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(seen, expected);

    seen.clear();
    vn::run_ordered<int>(0, [](std::size_t) { return 0; }, [&](std::size_t i, int&) {
        seen.push_back(i);
        return false;
    });
    EXPECT_TRUE(seen.empty());
}

TEST(OrderedParallel, AnExceptionEndsTheLoopAtItsIndex) {
    std::vector<std::size_t> seen;
    const auto run = [&] {
        vn::run_ordered<int>(
            30,
            [](std::size_t i) {
                // Index 20 may throw before index 7 does on another thread; the caller must still
                // receive the error of the lower index.
                if (i == 7 || i == 20) throw std::runtime_error(i == 7 ? "sete" : "vinte");
                return slow_square(i);
            },
            [&](std::size_t i, int&) {
                seen.push_back(i);
                return false;
            });
    };
    try {
        run();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "sete");
    }
    // Decisions were made for indices 0 to 6 only, as in a sequential loop that fails at 7.
    EXPECT_EQ(seen.size(), 7u);
}

TEST(OrderedParallel, LimitedToTheCallingThread) {
    vn::limit_workers(0);
    EXPECT_EQ(vn::parallel_width(), 1u);
    const auto caller = std::this_thread::get_id();
    bool elsewhere = false;
    vn::run_ordered<bool>(
        20, [&](std::size_t) { return std::this_thread::get_id() != caller; },
        [&](std::size_t, bool& other) {
            elsewhere = elsewhere || other;
            return false;
        });
    // The limit outlives this test, so it is lifted before the last check; otherwise later loops
    // would stay on one thread.
    vn::limit_workers(std::numeric_limits<std::size_t>::max());
    EXPECT_FALSE(elsewhere);
}

TEST(OrderedParallel, WorkPastTheStopIsCancelledAndNestedLoopsFinish) {
    // Index 0 stops the loop only once the others are running; they end through cancellation.
    std::atomic<int> cancelled{0};
    vn::run_ordered<int>(
        8,
        [&](std::size_t i) {
            if (i == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return 0;
            }
            // The deadline turns a cancellation that does not arrive into a failed count instead
            // of a test that hangs.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!vn::cancellation_requested() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
            if (vn::cancellation_requested()) ++cancelled;
            return 1;
        },
        [](std::size_t, int&) { return true; });
    // While index 0 holds one thread, at most width − 1 others can be running: a width of 4 gives
    // 3 cancelled, and wide machines are capped by the 7 remaining indices.
    EXPECT_EQ(cancelled.load(), static_cast<int>(std::min<std::size_t>(7, vn::parallel_width() - 1)));

    // Loops inside loops, more of them than there are threads.
    std::atomic<long> total{0};
    vn::run_ordered<long>(
        24,
        [](std::size_t i) {
            long sum = 0;
            vn::run_ordered<long>(
                16, [i](std::size_t j) { return static_cast<long>(i * j); },
                [&sum](std::size_t, long& v) {
                    sum += v;
                    return false;
                });
            return sum;
        },
        [&](std::size_t, long& v) {
            total += v;
            return false;
        });
    // The inner loop gives i·(0 + … + 15) = 120·i, and i sums to 276 over 0 to 23, so the total is
    // 33120.
    EXPECT_EQ(total.load(), 120L * (23 * 24 / 2));
}
