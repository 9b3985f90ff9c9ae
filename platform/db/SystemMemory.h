#pragma once

// Internal to the data layer: memory for the fetched rows, taken straight from the system so that
// it leaves the process as soon as it is given back, and in huge pages where the system has them:
// a large result then costs one page fault per 2 MiB instead of one per 4 KiB, and writing into
// memory the process has just received is many times faster.

#include <cstddef>

namespace db::detail {

/// Blocks of this size (and multiples of it) are aligned to it and backed by huge pages.
constexpr std::size_t kHugeBlock = 2 * 1024 * 1024;

/// `n` bytes, populated at once (zeroed); throws std::bad_alloc.
unsigned char* systemAllocate(std::size_t n);
void systemFree(unsigned char* p, std::size_t n);

} // namespace db::detail
