/*
 * Maps one anonymous block of memory and hands it out as equal parts, the first starting on a huge
 * page's boundary. The constructor sets its members only once the mapping has succeeded, so after
 * a failure part() returns nullptr and the destructor unmaps nothing.
 */
#include "platform/ScratchArea.h"

#include <cstdint>
#include <sys/mman.h>

namespace
{
constexpr size_t hugePageBytes = 2 * 1024 * 1024;
constexpr size_t smallPageBytes = 4096;

// For a unit above zero; a multiple stays as it is: 4097 bytes in units of 4096 give 8192.
size_t roundedUp(size_t bytes, size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}
} // namespace

ScratchArea::ScratchArea(int parts, size_t partBytes)
{
    if (parts <= 0 || partBytes == 0)
        return;
    const size_t part = roundedUp(partBytes, smallPageBytes);
    const size_t wanted = roundedUp(part * size_t(parts), hugePageBytes);
    // One huge page more, so that the parts can start on a huge page's boundary.
    const size_t mapped = wanted + hugePageBytes;
    void *mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(mapping);
    m_start = reinterpret_cast<char *>(roundedUp(address, hugePageBytes));
#ifdef MADV_HUGEPAGE
    ::madvise(m_start, wanted, MADV_HUGEPAGE); // a hint: refused, the pages are small ones
#endif
    // Kept apart from m_start, since munmap needs the address mmap returned.
    m_mapping = mapping;
    m_mappedBytes = mapped;
    m_partBytes = part;
    m_parts = parts;
}

ScratchArea::~ScratchArea()
{
    if (m_mapping)
        ::munmap(m_mapping, m_mappedBytes);
}

char *ScratchArea::part(int i) const
{
    if (!m_start || i < 0 || i >= m_parts)
        return nullptr;
    return m_start + size_t(i) * m_partBytes;
}
