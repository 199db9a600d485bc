#pragma once
// A loop over independent pieces of work on the shared workers: body(i) runs once for every i in
// [0, count), in any order and on any thread, and the call returns when all have finished. The
// first exception thrown by a piece reaches the caller; pieces not yet started are skipped.
#include <cstddef>
#include <functional>

namespace velorim::numerics {

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& body);

// The same with at most `helpers` threads besides the caller, for pieces so short that a thread
// costs more to bring in than a few of them take.
void parallel_for(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& body);

}  // namespace velorim::numerics
