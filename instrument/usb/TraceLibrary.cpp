/*
 * Loads the trace-processing library and looks up its functions by name, leaving either usable
 * entries or a text that says what went wrong.
 */
#include "instrument/usb/TraceLibrary.h"

#include <QDir>
#include <QLibrary>
#include <QStringList>

// m_path must stay declared before m_library, whose initializer reads it.
TraceLibrary::TraceLibrary(const QString &path)
    : m_path(path.isEmpty() ? defaultPath() : path), m_library(std::make_unique<QLibrary>(m_path))
{
    if (!m_library->load()) {
        m_error = tr("The trace-processing library could not be loaded from %1:\n%2")
                      .arg(QDir::toNativeSeparators(m_path), m_library->errorString());
        // The entries all stay null here, so canProcess is false.
        return;
    }
    // resolve gives an untyped pointer, or null for an unknown name; the casts are right only
    // while the function types match the library's own signatures.
    m_entries.logsx = reinterpret_cast<LogsxFunction>(m_library->resolve("Logsx"));
    m_entries.filterNoiseE1 = reinterpret_cast<FilterNoiseE1Function>(m_library->resolve("FilterNoise_e1"));
    m_entries.logsSH = reinterpret_cast<LogsSHFunction>(m_library->resolve("LogsSH"));
    m_entries.noiseFilter = reinterpret_cast<NoiseFilterFunction>(m_library->resolve("NoiseFilter"));
    QStringList missing;
    if (!m_entries.logsx)
        missing << QStringLiteral("Logsx");
    if (!m_entries.logsSH)
        missing << QStringLiteral("LogsSH");
    if (!m_entries.noiseFilter)
        missing << QStringLiteral("NoiseFilter");
    if (!missing.isEmpty())
        m_error = tr("The trace-processing library %1 lacks the functions %2.")
                      .arg(QDir::toNativeSeparators(m_path), missing.join(QStringLiteral(", ")));
}

TraceLibrary::~TraceLibrary() = default; // stays loaded: QLibrary does not unload on destruction

QString TraceLibrary::defaultPath()
{
    // applicationDirPath needs the application object to exist already.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libovix_lib.so"));
}
