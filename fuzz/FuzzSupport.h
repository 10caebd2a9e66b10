#pragma once

// Helpers shared by the fuzz targets (header only: every fuzz_*.cpp is a program of its own).

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace FuzzSupport
{

/// A broken expectation is a finding: libFuzzer keeps the input that caused it.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

/// The input as a QByteArray that does not copy it.
inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
}

/// The readers' and documents' debug lines would only slow a run down.
inline void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

inline void silenceQtMessages()
{
    qInstallMessageHandler(dropMessages);
}

/// Numbers drawn from the input to choose view sizes, zooms and chunk sizes: the same input
/// always gives the same choices. Draws from the end of the input backwards and wraps.
class Draw
{
public:
    Draw(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    /// A number from 0 to bound - 1 (0 when bound is 0 or the input is empty).
    unsigned below(unsigned bound)
    {
        if (bound == 0 || m_size == 0)
            return 0;
        unsigned value = 0;
        for (int i = 0; i < 3; ++i) {
            value = (value << 8) | m_data[m_size - 1 - (m_next % m_size)];
            ++m_next;
        }
        return value % bound;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_next = 0;
};

} // namespace FuzzSupport
