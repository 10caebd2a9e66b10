#pragma once

// The large buffers of a search, kept from one search to the next on the same thread: a long
// trace needs megabytes of running sums, and on some machines the fresh pages for them cost more
// than the whole search that fills them.

#include "TraceSums.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace analysis
{

struct SearchStorage {
    std::vector<uint16_t> despiked;
    TraceSums sums;
    std::vector<double> scratch, values, peaks;
    std::vector<char> flags; ///< one a value of `values`

    /// Bytes held.
    size_t capacityBytes() const;
    /// Gives the memory back when it holds more than `keptBytes` (an unusually long trace).
    void trim(size_t keptBytes);

    /// This thread's storage.
    static SearchStorage &forThisThread();
};

} // namespace analysis
