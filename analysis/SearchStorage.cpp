/*
 * Counts, releases and hands out the buffers that searches on one thread reuse.
 */
#include "SearchStorage.h"

namespace analysis
{

size_t SearchStorage::capacityBytes() const
{
    return despiked.capacity() * sizeof(uint16_t) + sums.capacityBytes() +
           (scratch.capacity() + values.capacity() + peaks.capacity()) * sizeof(double) + flags.capacity();
}

void SearchStorage::trim(size_t keptBytes)
{
    // Clearing the vectors would keep their capacity; moving in a fresh object frees it.
    if (capacityBytes() > keptBytes)
        *this = SearchStorage();
}

SearchStorage &SearchStorage::forThisThread()
{
    thread_local SearchStorage storage;
    return storage;
}

} // namespace analysis
