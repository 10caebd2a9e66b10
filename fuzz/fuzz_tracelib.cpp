// Feeds any levels and parameters to the trace-processing library's smoothing, and any sums to
// its levels, and holds both against their written definitions: the quick paths (batches of
// points, vector registers, sliding windows) must give exactly the definitions' levels and
// never read or write outside the blocks.
#include "OvixLib.h"
#include "support/ReferenceLevels.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

/// Reads whole numbers from the front of the input.
class Reader
{
public:
    Reader(const uint8_t *data, size_t size) : data(data), size(size) {}

    template <typename T> T next()
    {
        T value{};
        const size_t n = std::min(sizeof value, size - at);
        std::memcpy(&value, data + at, n);
        at += n;
        return value;
    }

    size_t left() const { return size - at; }

private:
    const uint8_t *data;
    size_t size;
    size_t at = 0;
};

void smoothing(Reader &input)
{
    const int window = input.next<uint8_t>() % 40;
    const int eventSpan = int(input.next<int8_t>());
    const uint8_t floorChoice = input.next<uint8_t>();
    const int strength = input.next<uint8_t>() % 13;
    std::vector<uint16_t> original;
    while (input.left() >= 2 && original.size() < 1200)
        original.push_back(input.next<uint16_t>());
    if (original.empty())
        return;
    // No floor, a floor among the levels, or one anywhere.
    int noiseMean = 0;
    if (floorChoice % 3 == 1)
        noiseMean = original[floorChoice % original.size()];
    else if (floorChoice % 3 == 2)
        noiseMean = 1 + floorChoice * 257;
    const int32_t points = int32_t(original.size());
    std::vector<uint16_t> levels(original.size());
    NoiseFilter(levels.data(), original.data(), strength, window, eventSpan, points, noiseMean);
    check(levels == ReferenceLevels::filtered(original, strength, window, eventSpan, noiseMean));
}

void levels(Reader &input)
{
    const int tail = 1 + input.next<uint8_t>() % 64;
    const int offset = int(input.next<int16_t>()) % 2000;
    const uint8_t shift = input.next<uint8_t>() % 40;
    std::vector<uint64_t> sums;
    while (input.left() >= 4 && sums.size() < 4000)
        sums.push_back(uint64_t(input.next<uint32_t>()) << shift);
    if (sums.empty())
        return;
    std::vector<uint16_t> got(sums.size());
    const uint16_t largest = Logsx(sums.data(), got.data(), int32_t(sums.size()), tail, offset);
    check(got == ReferenceLevels::levelsOf(sums, tail, offset));
    check(largest == *std::max_element(got.begin(), got.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader input(data, size);
    if (input.next<uint8_t>() % 2)
        smoothing(input);
    else
        levels(input);
    return 0;
}
