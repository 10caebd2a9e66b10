#pragma once

#include "platform/ByteFiles.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;
class TraceDocument;

// Saves of a window's document whose flush to disk runs on the save queue: the window answers
// while a slow disk takes the data. What a save cannot do at once (a refusal, a full disk) is
// told at once; what fails later is told when it does, and the document then takes back the file
// it had, with its changes to save.
namespace DocumentSaves
{

/// What the window does when the save has ended.
struct Ending {
    std::function<void()> written; ///< the file is in its place, on disk
    /// it failed, at once or later (then the document has taken back its name); runs before
    /// the user is told
    std::function<void()> failed;
};

/// Begins saving bytes as path for document (identity: in, the file path must still stand for,
/// when known; out, the new file). The caller gives the document its new name and file when
/// this returns true. False, with the message shown over window, when the file cannot be written.
bool begin(QWidget *window, TraceDocument *document, const QString &path, const QByteArray &bytes,
           ByteFiles::Identity &identity, const Ending &ending = {});

/// Waits for the saves of document to end; false when one of them failed (told, see begin).
bool await(TraceDocument *document);

/// The message of a file that cannot be written.
void tellFailure(QWidget *window, const QString &path, const QString &reason);

} // namespace DocumentSaves
