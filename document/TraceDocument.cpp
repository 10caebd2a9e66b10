/*
 * Keeps a trace document's path, name, modified flag and file identity in step when it is tied to
 * another file, and builds its caption and error texts.
 */
#include "document/TraceDocument.h"

#include "document/myutils.h"

#include <QDir>

TraceDocument::TraceDocument(ProgramSettings *settings) : m_settings(settings) {}

TraceDocument::~TraceDocument() = default;

void TraceDocument::setFilePath(const QString &path)
{
    takePath(path);
    m_modified = false;
    m_fileIdentity = ByteFiles::Identity(); // the caller knows the file, when it does
}

// The file identity still describes the previous file afterwards; setFilePath resets it
// separately.
void TraceDocument::takePath(const QString &path)
{
    m_filePath = path;
    m_fileName = myutils::fileName(path);
}

QString TraceDocument::caption(int index) const
{
    return (index >= 0 && index < m_captions.size()) ? m_captions.at(index) : QString();
}

QString TraceDocument::brokenFileMessage(const QString &path, const QString &reason)
{
    return tr("File is broken or its format is wrong") + QLatin1Char('\n') +
           tr("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}
