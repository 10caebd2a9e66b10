#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QString>

#include <functional>

// Files and folders named by the bytes the file system keeps, for the command line's batch
// work: a name that is not valid in the system's encoding (a Windows-1251 name copied from a
// FAT stick) is read and written all the same, which a QString path cannot promise. Failures
// come back as translated reasons with the system's own words ("No space left on device").
// Any thread, except where a function says otherwise.
class ByteFiles
{
    Q_DECLARE_TR_FUNCTIONS(ByteFiles)

public:
    /// Larger files are not read: the CSV text of a trace is about ten times its file, and
    /// a trace file of this size holds millions of points already.
    static constexpr qint64 largestReadBytes = 64 * 1024 * 1024;

    ByteFiles() = delete;

    /// Which file a name stood for when it was read or written: its device, its inode and its
    /// birth time (a file made anew may get a freed inode's number; a file written in place
    /// stays the same file). A save compares it with what the name stands for now.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 bornNs = 0; ///< 0 where the file system keeps no birth time
        bool known = false;
        bool operator==(const Identity &other) const
        {
            return known == other.known && device == other.device && inode == other.inode &&
                   bornNs == other.bornNs;
        }
        bool operator!=(const Identity &other) const { return !(*this == other); }
    };

    /// True when path names a folder (through symbolic links); "" names the current one.
    static bool isDirectory(const QByteArray &path);

    /// Why path is not a regular file that can be read, in words; empty when it is one.
    static QString fileProblem(const QByteArray &path);

    /// Reads a whole regular file into bytes. False with the reason when path is a folder, a
    /// pipe, a device, a dangling or looping symbolic link, too large, or cannot be read.
    /// Never blocks on a pipe.
    static bool readWhole(const QByteArray &path, QByteArray &bytes, QString &reason);
    /// The same, and identity receives the file that was read.
    static bool readWhole(const QByteArray &path, QByteArray &bytes, QString &reason, Identity &identity);
    /// The same, into buffer (capacity bytes) when the file fits, in one read as a rule: bytes
    /// then views buffer, without a copy, and is valid while buffer is (a file that grows
    /// meanwhile is read to the size it had when opened). A larger file is read into bytes'
    /// own memory.
    static bool readWhole(const QByteArray &path, char *buffer, qint64 capacity, QByteArray &bytes,
                          QString &reason);

    /// Writes bytes as the file path, whole or not at all: a new file beside it, renamed over
    /// the old one when complete; the old file keeps its permissions. An existing path that is
    /// a symbolic link, not a regular file, or without its owner's write permission is not
    /// replaced: such a file was put there on purpose, and writing through a link would change
    /// a file elsewhere. False with the reason on any failure (nothing then changed).
    static bool writeWhole(const QByteArray &path, const QByteArray &bytes, QString &reason);
    /// The next piece of the bytes to write: sets data to it and returns its size; 0 at the end.
    using Pieces = std::function<qint64(const char *&data)>;
    /// The same for bytes made piece by piece while they are written, each piece written as it
    /// comes (the memory of one piece may serve the next).
    static bool writeWhole(const QByteArray &path, const Pieces &next, QString &reason);

    /// Saves bytes as a file the user chose, with the same rules and the same whole-or-nothing
    /// write, except that a symbolic link is followed (the file it names is replaced) and the
    /// data reach the disk before the new file takes the old one's place. A read-only file is
    /// refused even for root. reason receives the reason alone, without the path: the system's
    /// words ("File too large", "No space left on device") or "it is read-only". GUI thread or
    /// any other.
    static bool saveWhole(const QByteArray &path, const QByteArray &bytes, QString &reason);
    /// The same for a file that was opened or saved before: when identity is known, path must
    /// still stand for that file (someone may have replaced it, or put a link to another file
    /// in its place; then nothing is written). identity then receives the file written.
    static bool saveWhole(const QByteArray &path, const QByteArray &bytes, QString &reason,
                          Identity &identity);

    /// A save written beside its file but not yet in its place (see beginSave). It owns the new
    /// file: one dropped unfinished is removed, and the old file stays as it was.
    class PendingSave
    {
    public:
        PendingSave() = default;
        ~PendingSave();
        PendingSave(PendingSave &&other) noexcept;
        PendingSave &operator=(PendingSave &&other) noexcept;
        PendingSave(const PendingSave &) = delete;
        PendingSave &operator=(const PendingSave &) = delete;

        /// The file that is replaced (a link followed).
        const QByteArray &target() const { return m_target; }
        /// The file the target must still be when the new one takes its place (when known).
        const Identity &expected() const { return m_expected; }
        void setExpected(const Identity &identity) { m_expected = identity; }
        /// The new file.
        const Identity &written() const { return m_written; }

    private:
        friend class ByteFiles;
        int m_fd = -1;
        QByteArray m_temporaryPath;
        QByteArray m_target;
        Identity m_expected;
        Identity m_written;
    };

    /// Which file path stands for now (through links); not known when it cannot be looked at.
    static Identity identityOf(const QByteArray &path);

    /// The file a save of path replaces: the file a link names, or path itself.
    static QByteArray saveTarget(const QByteArray &path);

    /// The quick half of saveWhole: every refusal and the write of the new file beside path (a
    /// full disk fails here), without waiting for the disk. identity as for saveWhole, compared
    /// now only when checkIdentity (an earlier save of the same file may still be on its way;
    /// finishSave compares it in any case). pending then holds the new file.
    static bool beginSave(const QByteArray &path, const QByteArray &bytes, QString &reason,
                          Identity &identity, bool checkIdentity, PendingSave &pending);
    /// The slow half: the data reach the disk and the new file takes the old one's place, when
    /// the name still stands for the file expected. On failure nothing changed. Any thread.
    static bool finishSave(PendingSave &pending, QString &reason);

    /// The names in a folder, "." and ".." left out, in the order the system gives them.
    static bool entryNames(const QByteArray &directory, QByteArrayList &names, QString &reason);

    /// path made absolute against base (a folder); "." segments and doubled slashes dropped.
    /// ".." is kept: through a symbolic link it does not simply remove the segment before it.
    static QByteArray absolute(const QByteArray &path, const QByteArray &base);
    /// The same against the current folder.
    static QByteArray absolute(const QByteArray &path);
    static QByteArray currentDirectory();

    /// The folder part of path ("/a/b.sor" gives "/a", "b.sor" gives ""), and the name part.
    static QByteArray directoryOf(const QByteArray &path);
    static QByteArray nameOf(const QByteArray &path);

    /// The system's description of an errno value, in the system's language.
    static QString systemReason(int errorNumber);

    /// path as text for messages (undecodable bytes become replacement characters).
    static QString displayName(const QByteArray &path);

    /// path for one line of standard error: its own bytes, so that a script can use the name,
    /// with control bytes (a newline in a name) written as \xNN so that the line stays one.
    static QByteArray lineText(const QByteArray &path);

private:
    static bool readWhole(const QByteArray &path, char *buffer, qint64 capacity, QByteArray &bytes,
                          QString &reason, Identity *identity);
};
