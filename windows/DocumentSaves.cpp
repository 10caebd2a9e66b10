#include "windows/DocumentSaves.h"

#include "document/TraceDocument.h"
#include "platform/SaveQueue.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace
{

/// What a document was before a save began: what it takes back when the save fails.
struct Before {
    QString path;
    ByteFiles::Identity identity;
};

/// The document takes back the file it had, when it still names the file of the failed save.
void restore(TraceDocument *document, const Before &before, const QString &path,
             const ByteFiles::Identity &written, const ByteFiles::Identity &stillThere)
{
    if (document->filePath() != path || document->fileIdentity() != written)
        return; // saved again, or renamed, since
    if (before.path != path) {
        const bool modified = document->modifiedFlag();
        document->setFilePath(before.path); // clears the flag
        document->setModifiedFlag(modified);
    }
    document->setFileIdentity(before.path == path ? stillThere : before.identity);
}

/// How many saves of each document failed, by document (a key only; gone with the document).
QHash<const TraceDocument *, int> &failures()
{
    static QHash<const TraceDocument *, int> counts;
    return counts;
}

} // namespace

namespace DocumentSaves
{

void tellFailure(QWidget *window, const QString &path, const QString &reason)
{
    UserDialogs::instance().message(
        window, QMessageBox::Critical, QCoreApplication::translate("ChildWindow", "Error"),
        QCoreApplication::translate("ChildWindow", "The file %1 cannot be written: %2")
            .arg(QDir::toNativeSeparators(path), reason));
}

bool begin(QWidget *window, TraceDocument *document, const QString &path, const QByteArray &bytes,
           ByteFiles::Identity &identity, const Ending &ending)
{
    const Before before{document->filePath(), document->fileIdentity()};
    const QPointer<QWidget> windowGuard(window);
    const QPointer<TraceDocument> documentGuard(document);
    auto written = std::make_shared<ByteFiles::Identity>();
    auto finished = [=](bool done, const QString &reason, const ByteFiles::Identity &stillThere) {
        if (done) {
            if (ending.written)
                ending.written();
            return;
        }
        if (documentGuard) {
            if (!failures().contains(document))
                QObject::connect(documentGuard, &QObject::destroyed,
                                 [document] { failures().remove(document); });
            ++failures()[document];
            restore(documentGuard, before, path, *written, stillThere);
            documentGuard->setModified();
        }
        if (ending.failed)
            ending.failed();
        tellFailure(windowGuard, path, reason);
    };
    QString reason;
    if (!SaveQueue::instance().save(QFile::encodeName(path), bytes, identity, reason, document, finished)) {
        if (ending.failed)
            ending.failed();
        tellFailure(window, path, reason);
        return false;
    }
    *written = identity;
    return true;
}

bool await(TraceDocument *document)
{
    const int failedBefore = failures().value(document);
    SaveQueue::instance().waitFor(document);
    return failures().value(document) == failedBefore;
}

} // namespace DocumentSaves
