#pragma once
// An allocator for large arrays of numbers that are written before they are read: elements are
// left uninitialised (no zero-filling pass that faults in every page before the real writes);
// blocks of a megabyte or more are aligned to 2 MiB and offered to the kernel as transparent
// huge pages (dozens of first-write faults instead of tens of thousands), and a few freed ones
// are kept for the next request of the same size, which then faults not at all.
#include <cstddef>
#include <new>
#include <utility>

namespace velorim::numerics {

void* allocate_samples(std::size_t bytes);
void release_samples(void* block, std::size_t bytes) noexcept;

template <class T>
struct SampleAllocator {
    using value_type = T;

    SampleAllocator() noexcept = default;
    template <class U>
    SampleAllocator(const SampleAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocate_samples(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { release_samples(p, n * sizeof(T)); }

    // Default-initialisation: a double is left as it is.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const SampleAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace velorim::numerics
