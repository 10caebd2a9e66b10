#pragma once

#include <cstddef>

// Scratch memory for worker threads, one part per worker, mapped at once and on huge pages
// where the system gives them. On a virtual machine a fresh 4 KiB page costs tens of
// microseconds the first time it is touched, more than the text of a CSV line written on it:
// a text of some hundred kilobytes made afresh per file would spend most of its time there.
// Without huge pages the parts are ordinary memory, touched only as far as they are used.
// Each part belongs to one thread at a time; the area to its owner.
class ScratchArea
{
public:
    /// parts parts of at least partBytes each; no memory at all when the system has none.
    ScratchArea(int parts, size_t partBytes);
    ~ScratchArea();
    ScratchArea(const ScratchArea &) = delete;
    ScratchArea &operator=(const ScratchArea &) = delete;

    /// The start of part i, or nullptr when the area could not be mapped.
    char *part(int i) const;
    /// The bytes of each part (0 when the area could not be mapped).
    size_t partBytes() const { return m_partBytes; }

private:
    char *m_start = nullptr; ///< the parts, one after the other
    void *m_mapping = nullptr;
    size_t m_mappedBytes = 0;
    size_t m_partBytes = 0;
    int m_parts = 0;
};
