// The loop over independent pieces: every index exactly once, whatever the threads, and a
// failure in any piece reaches the caller.
#include "base/parallel_for.h"
#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(ParallelFor, RunsEveryIndexOnceAndWaitsForAll) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{5000}}) {
        std::vector<std::atomic<int>> runs(count);
        velorim::numerics::parallel_for(count, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << count << " " << i;
    }
}

// Pieces that take a while, so that every thread allowed in has time to join.
TEST(ParallelFor, NoMoreThreadsThanTheHelpersAllowed) {
    if (std::thread::hardware_concurrency() < 3) GTEST_SKIP() << "poucos processadores";
    for (const std::size_t helpers : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
        std::mutex mutex;
        std::set<std::thread::id> threads;
        std::vector<std::atomic<int>> runs(64);
        velorim::numerics::parallel_for(runs.size(), helpers, [&](std::size_t i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            runs[i].fetch_add(1);
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << helpers << " " << i;
        EXPECT_LE(threads.size(), helpers + 1);
        if (helpers == 0) {
            EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
        }
    }
}

// Workers asleep when the job comes are woken by each other, not all by the caller: every one
// allowed in must still arrive. Each piece holds its thread until all have arrived, so the job
// ends only if that many threads run it at once.
TEST(ParallelFor, SleepingWorkersAllJoinAJob) {
    const std::size_t width = std::min<std::size_t>(velorim::numerics::parallel_width(), 8);
    if (width < 3) GTEST_SKIP() << "poucos processadores";
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // long enough for the workers to sleep
        std::atomic<std::size_t> arrived{0};
        std::atomic<bool> all_met{true};
        velorim::numerics::parallel_for(width, [&](std::size_t) {
            arrived.fetch_add(1);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (arrived.load() < width && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            if (arrived.load() < width) all_met = false;
        });
        EXPECT_TRUE(all_met.load()) << "round " << round << ": " << arrived.load() << " of " << width;
    }
}

TEST(ParallelFor, AFailingPieceReachesTheCaller) {
    std::atomic<int> started{0};
    EXPECT_THROW(velorim::numerics::parallel_for(1000,
                                                 [&](std::size_t i) {
                                                     started.fetch_add(1);
                                                     if (i == 3) throw std::runtime_error("falhou");
                                                 }),
                 std::runtime_error);
    EXPECT_LE(started.load(), 1000);
}

}  // namespace
