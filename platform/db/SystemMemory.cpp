#include "platform/db/SystemMemory.h"

#include <QtGlobal>

#include <cstdint>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#endif

namespace db::detail {

namespace {

#if defined(Q_OS_UNIX)
unsigned char* mapped(std::size_t n, int extraFlags)
{
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | extraFlags, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<unsigned char*>(p);
}
#endif

#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
#if !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif
/// A block aligned to kHugeBlock, asked to be backed by huge pages, then populated in one call
/// (in the pages the system could give when it has no huge page free).
unsigned char* hugeBlocks(std::size_t n)
{
    unsigned char* area = mapped(n + kHugeBlock, 0);
    const auto start = std::uintptr_t(area);
    const std::uintptr_t aligned = (start + kHugeBlock - 1) & ~std::uintptr_t(kHugeBlock - 1);
    if (aligned > start)
        ::munmap(area, aligned - start);
    if (const std::size_t tail = kHugeBlock - (aligned - start))
        ::munmap(reinterpret_cast<void*>(aligned + n), tail);
    auto* block = reinterpret_cast<unsigned char*>(aligned);
    ::madvise(block, n, MADV_HUGEPAGE);
    ::madvise(block, n, MADV_POPULATE_WRITE);  // older systems refuse it: then the pages come as written
    return block;
}
#endif

} // namespace

unsigned char* systemAllocate(std::size_t n)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (n % kHugeBlock == 0)
        return hugeBlocks(n);
#endif
#if defined(Q_OS_UNIX)
#if defined(MAP_POPULATE)
    // The pages arrive in one call rather than one fault each as rows fill them.
    return mapped(n, MAP_POPULATE);
#else
    return mapped(n, 0);
#endif
#else
    return new unsigned char[n]();
#endif
}

void systemFree(unsigned char* p, std::size_t n)
{
#if defined(Q_OS_UNIX)
    ::munmap(p, n);
#else
    Q_UNUSED(n);
    delete[] p;
#endif
}

} // namespace db::detail
