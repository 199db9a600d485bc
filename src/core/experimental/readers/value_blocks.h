#pragma once
// An append-only sequence of doubles in fixed blocks that can be consumed from the front, each
// block handed back to the system once read. Blocks are large enough to come from their own
// memory mapping, so a consumed block really leaves the process.
#include <cstddef>
#include <memory>
#include <vector>

namespace velorim::experimental {

class ValueBlocks {
public:
    static constexpr std::size_t kBlockValues = 1 << 16;

    void push_back(double value) {
        if (size_ == blocks_.size() * kBlockValues) blocks_.push_back(std::make_unique_for_overwrite<double[]>(kBlockValues));
        blocks_[size_ / kBlockValues][size_ % kBlockValues] = value;
        ++size_;
    }
    void pop_back() { --size_; }

    // Reads the values in order, releasing every block once it has been read.
    template <typename Visit>
    void consume(Visit&& visit) {
        for (std::size_t i = 0; i < size_; ++i) {
            visit(blocks_[i / kBlockValues][i % kBlockValues]);
            if ((i + 1) % kBlockValues == 0) blocks_[i / kBlockValues].reset();
        }
        blocks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::unique_ptr<double[]>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace velorim::experimental
