// The loop over independent pieces: every index exactly once, whatever the threads, and a
// failure in any piece reaches the caller.
#include "base/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(ParallelFor, RunsEveryIndexOnceAndWaitsForAll) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{5000}}) {
        std::vector<std::atomic<int>> runs(count);
        velorim::numerics::parallel_for(count, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << count << " " << i;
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
