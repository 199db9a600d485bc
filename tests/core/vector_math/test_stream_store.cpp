// Streamed stores put every element where a plain copy would, whatever the length and however the
// destination sits against the vector width.
#include "core/vector_math/stream_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

TEST(StreamStore, CopiesEveryElementAtEveryAlignment) {
    std::vector<double> source(67);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = std::ldexp(1.0 + static_cast<double>(i), -static_cast<int>(i));
    source[5] = std::numeric_limits<double>::quiet_NaN();
    source[6] = -0.0;
    for (const std::size_t n : {0, 1, 3, 4, 5, 8, 31, 64}) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
            std::vector<double> target(n + 8, 7.0);
            velorim::vector_math::stream_copy(source.data() + 1, target.data() + offset, n);
            velorim::vector_math::stream_fence();
            for (std::size_t i = 0; i < target.size(); ++i) {
                const double expected = i >= offset && i < offset + n ? source[1 + i - offset] : 7.0;
                EXPECT_EQ(std::memcmp(&target[i], &expected, sizeof(double)), 0) << n << " " << offset << " " << i;
            }
        }
    }
}

}  // namespace
