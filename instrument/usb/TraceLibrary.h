#pragma once

#include "OvixLib.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class QLibrary;

/// The four entries of the trace-processing library; null where one is missing.
struct TraceLibraryEntries {
    LogsxFunction logsx = nullptr;
    FilterNoiseE1Function filterNoiseE1 = nullptr;
    LogsSHFunction logsSH = nullptr;
    NoiseFilterFunction noiseFilter = nullptr;

    /// The entries a measurement of raw or unfiltered data calls (FilterNoise_e1 is never called).
    bool canProcess() const { return logsx && logsSH && noiseFilter; }
};

// libovix_lib.so, loaded once by absolute path (beside the executable unless a path is given)
// and kept loaded for the object's life. Says why when the library or an entry is missing.
// GUI thread; the entries themselves may be called from the measurement worker's thread.
class TraceLibrary
{
    Q_DECLARE_TR_FUNCTIONS(TraceLibrary)

public:
    /// Loads the library at path; an empty path means libovix_lib.so beside the executable.
    explicit TraceLibrary(const QString &path = QString());
    ~TraceLibrary();
    TraceLibrary(const TraceLibrary &) = delete;
    TraceLibrary &operator=(const TraceLibrary &) = delete;

    static QString defaultPath();

    const TraceLibraryEntries &entries() const { return m_entries; }
    QString path() const { return m_path; }
    /// Why the library cannot process measurements; empty when it can.
    QString errorText() const { return m_error; }

private:
    QString m_path;
    std::unique_ptr<QLibrary> m_library;
    TraceLibraryEntries m_entries;
    QString m_error;
};
