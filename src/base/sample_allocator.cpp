#include "base/sample_allocator.h"

#include <cstdlib>
#include <deque>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velorim::numerics {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this the heap serves as well: glibc keeps such blocks for reuse.
constexpr std::size_t kLargeBlock = std::size_t{1} << 20;
// Freed large blocks kept for the next call of the same size, as an evaluation that is repeated
// (a redraw, a fit's iterations) asks for the same sizes again; bounded so that little is held.
constexpr std::size_t kCachedBlocks = 4;
constexpr std::size_t kCachedBytes = std::size_t{256} << 20;

std::size_t rounded_to_huge_pages(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

struct Block {
    void* data;
    std::size_t size;
};

class BlockCache {
public:
    void* take(std::size_t size) {
        const std::lock_guard lock(mutex_);
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
            if (it->size != size) continue;
            void* data = it->data;
            bytes_ -= it->size;
            blocks_.erase(it);
            return data;
        }
        return nullptr;
    }

    void give(void* data, std::size_t size) {
        std::deque<Block> evicted;
        {
            const std::lock_guard lock(mutex_);
            blocks_.push_back({data, size});
            bytes_ += size;
            while (blocks_.size() > kCachedBlocks || bytes_ > kCachedBytes) {
                bytes_ -= blocks_.front().size;
                evicted.push_back(blocks_.front());
                blocks_.pop_front();
            }
        }
        for (const Block& b : evicted) std::free(b.data);
    }

private:
    std::mutex mutex_;
    std::deque<Block> blocks_;
    std::size_t bytes_ = 0;
};

BlockCache& cache() {
    static BlockCache* instance = new BlockCache;  // never destroyed: blocks may be freed at exit
    return *instance;
}

}  // namespace

void* allocate_samples(std::size_t bytes) {
    if (bytes < kLargeBlock) return ::operator new(bytes);
    const std::size_t size = rounded_to_huge_pages(bytes);
    if (void* reused = cache().take(size)) return reused;
    void* block = std::aligned_alloc(kHugePage, size);
    if (!block) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(block, size, MADV_HUGEPAGE);  // a hint: refused, the block simply keeps small pages
#endif
    return block;
}

void release_samples(void* block, std::size_t bytes) noexcept {
    if (bytes < kLargeBlock) {
        ::operator delete(block);
        return;
    }
    try {
        cache().give(block, rounded_to_huge_pages(bytes));
    } catch (...) {
        std::free(block);
    }
}

}  // namespace velorim::numerics
