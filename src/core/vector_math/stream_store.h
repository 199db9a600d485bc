#pragma once
// Stores that bypass the caches, for results too large to stay in them: a plain store first reads
// the line it writes, so streaming an array out costs a third less memory traffic this way. The
// stores are weakly ordered: a thread that streamed must fence before it tells another the data
// are ready.
#include <cstddef>

namespace velorim::vector_math {

// out[i] = in[i], with streaming stores where the processor has them (AVX2); `out` needs no
// particular alignment.
void stream_copy(const double* in, double* out, std::size_t n);

// Orders this thread's streaming stores before its later stores.
void stream_fence();

}  // namespace velorim::vector_math
