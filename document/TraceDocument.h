#pragma once

#include "platform/ByteFiles.h"

#include <QObject>
#include <QString>
#include <QStringList>

class ProgramSettings;
class TraceDocumentVisitor;

// What every trace document has, whatever its file format: the file it came from (or the name
// of a measurement not saved yet), whether it has changes to save, the program's settings, the
// captions of its information items, and the few values that windows and printing ask of any
// trace. Code that needs more asks the document for its own kind through accept(). GUI thread
// only; owned by the window that shows it.
class TraceDocument : public QObject
{
    Q_OBJECT

public:
    /// settings: the program's settings, kept, not owned; may be null (tests, tools).
    explicit TraceDocument(ProgramSettings *settings);
    ~TraceDocument() override;

    ProgramSettings *settings() const { return m_settings; }

    QString filePath() const { return m_filePath; }
    QString fileName() const { return m_fileName; }
    /// The document is now the file at path: its name follows, nothing is left to save, and
    /// which file it is, is not known until setFileIdentity.
    virtual void setFilePath(const QString &path);
    virtual void setFileName(const QString &name) { m_fileName = name; }

    /// The file the document was read from or last saved to; a save over its own file must
    /// find that file there still. Unknown for a new document.
    const ByteFiles::Identity &fileIdentity() const { return m_fileIdentity; }
    ByteFiles::Identity &fileIdentity() { return m_fileIdentity; }
    void setFileIdentity(const ByteFiles::Identity &identity) { m_fileIdentity = identity; }

    virtual bool isModified() const { return m_modified; }
    void setModified() { m_modified = true; }
    void clearModified() { m_modified = false; }
    /// The flag itself, whatever isModified makes of it: an edit that is undone, or a reader,
    /// takes it back to what it was.
    bool modifiedFlag() const { return m_modified; }
    void setModifiedFlag(bool modified) { m_modified = modified; }

    /// Caption of information item index; an empty text outside the document's items.
    QString caption(int index) const;

    /// The largest zooms the samples bear.
    virtual double maxZoomX() const = 0;
    virtual double maxZoomY() const = 0;
    virtual QString supplierName() const = 0;
    virtual QString pulseWidthText() const = 0;

    /// Hands the document to the visitor's function for its own kind.
    virtual void accept(TraceDocumentVisitor &visitor) const = 0;

    /// The message of a file its reader rejected: the fixed first line, then the file and why.
    static QString brokenFileMessage(const QString &path, const QString &reason);

protected:
    void setCaptions(const QStringList &captions) { m_captions = captions; }
    /// Sets the path and the name without touching the modified flag.
    void takePath(const QString &path);
    /// The document has no file (yet); its name stays.
    void forgetFilePath()
    {
        m_filePath.clear();
        m_fileIdentity = ByteFiles::Identity();
    }

private:
    ProgramSettings *m_settings = nullptr;
    QString m_filePath;
    QString m_fileName;
    bool m_modified = false;
    QStringList m_captions;
    ByteFiles::Identity m_fileIdentity;
};
