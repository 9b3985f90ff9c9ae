#pragma once

// Internal to the data layer: memory for the fetched rows and their index, taken straight from
// the system so that it leaves the process as soon as it is given back, and in huge pages where
// the system has them: a large result then costs one page fault per 2 MiB instead of one per
// 4 KiB, and writing into memory the process has just received is many times faster.

#include <cstddef>
#include <new>

namespace db::detail {

/// Blocks of this size (and multiples of it) are aligned to it and backed by huge pages.
constexpr std::size_t kHugeBlock = 2 * 1024 * 1024;

/// `n` bytes, populated at once (zeroed); throws std::bad_alloc.
unsigned char* systemAllocate(std::size_t n);
void systemFree(unsigned char* p, std::size_t n);

/// For the large arrays of the data layer (a dataset's row index): blocks of at least kHugeBlock
/// come from systemAllocate, smaller ones from the usual heap.
template <typename T>
class LargeArrayAllocator {
public:
    using value_type = T;
    LargeArrayAllocator() = default;
    template <typename U>
    LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugeBlock)
            return static_cast<T*>(::operator new(bytes));
        return reinterpret_cast<T*>(systemAllocate(roundedUp(bytes)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugeBlock)
            ::operator delete(p);
        else
            systemFree(reinterpret_cast<unsigned char*>(p), roundedUp(bytes));
    }
    template <typename U>
    bool operator==(const LargeArrayAllocator<U>&) const noexcept
    {
        return true;
    }

private:
    static std::size_t roundedUp(std::size_t bytes) { return (bytes + kHugeBlock - 1) / kHugeBlock * kHugeBlock; }
};

} // namespace db::detail
