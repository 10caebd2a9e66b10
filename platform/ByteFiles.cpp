#include "platform/ByteFiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

constexpr int temporaryNameAttempts = 100;
constexpr int mebibyte = 1024 * 1024;

/// A descriptor closed on every way out.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    /// Gives the descriptor up without closing it.
    int release() { return std::exchange(m_fd, -1); }
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    /// Closes now and reports close's own failure (a delayed write error on some file systems).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

QString cannotBeRead(int errorNumber)
{
    return ByteFiles::tr("cannot be read: %1").arg(ByteFiles::systemReason(errorNumber));
}

/// Why stat refused path, in words; a dangling link is said as such, since ls shows it.
QString statFailure(const QByteArray &path, int errorNumber)
{
    struct stat link;
    if (errorNumber == ENOENT && ::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode))
        return ByteFiles::tr("is a symbolic link to a file that does not exist");
    return cannotBeRead(errorNumber);
}

/// Why a file of this kind is not read, or an empty text for a regular file.
QString kindFailure(const struct stat &status)
{
    if (S_ISDIR(status.st_mode))
        return ByteFiles::tr("is a folder, not a file");
    if (!S_ISREG(status.st_mode))
        return ByteFiles::tr("is not a regular file (a pipe, socket or device)");
    if (status.st_size > ByteFiles::largestReadBytes)
        return ByteFiles::tr("is larger than %1 MiB").arg(ByteFiles::largestReadBytes / mebibyte);
    return QString();
}

/// Reads into buffer until size bytes are there or the file ends; filled receives the count.
bool readInto(int fd, char *buffer, qint64 size, qint64 &filled, int &errorNumber)
{
    filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, buffer + filled, size_t(size - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            errorNumber = errno;
            return false;
        }
        if (got == 0)
            break;
        filled += got;
    }
    return true;
}

/// Reads to the end of fd after what bytes holds already, starting with room for expected
/// bytes in all.
bool readToEnd(int fd, qint64 expected, QByteArray &bytes, int &errorNumber)
{
    qint64 filled = bytes.size();
    bytes.resize(int(qMax(expected, filled)) + 1); // one more: the end shows as a short read
    for (;;) {
        if (filled == bytes.size()) {
            if (filled >= ByteFiles::largestReadBytes) {
                errorNumber = EFBIG;
                return false;
            }
            bytes.resize(int(qMin<qint64>(filled * 2 + 4096, ByteFiles::largestReadBytes + 1)));
        }
        qint64 got = 0;
        if (!readInto(fd, bytes.data() + filled, bytes.size() - filled, got, errorNumber))
            return false;
        filled += got;
        if (filled < bytes.size())
            break;
    }
    bytes.resize(int(filled));
    return true;
}

/// Reads a whole file of the given size: into buffer when it fits, in one read as a rule
/// (bytes then views it; a file that grows meanwhile is read to the size it had), else into
/// bytes' own memory to its end.
bool readFile(int fd, qint64 size, char *buffer, qint64 capacity, QByteArray &bytes, int &errorNumber)
{
    bytes.clear();
    if (buffer && size <= capacity) {
        qint64 filled = 0;
        if (!readInto(fd, buffer, size, filled, errorNumber))
            return false;
        bytes = QByteArray::fromRawData(buffer, int(filled));
        return true;
    }
    return readToEnd(fd, size, bytes, errorNumber);
}

bool writeAll(int fd, const char *data, qint64 size, int &errorNumber)
{
    qint64 left = size;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that took nothing without saying why is a full device all the same.
            errorNumber = written < 0 ? errno : ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

/// Why an existing file may not be replaced (beyond what the system itself refuses).
enum class Refusal { None, SymbolicLink, NotRegular, ReadOnly };

/// The file a replacement takes the place of: whether there is one, and what the new file keeps
/// of it (its permissions, its owner and group).
struct OldFile {
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

/// Looks at what is at path: refusal receives why it must not be replaced, old what is there.
/// 0, or the errno of a look that failed.
int replaceRefusal(const QByteArray &path, Refusal &refusal, OldFile &old)
{
    refusal = Refusal::None;
    struct stat status;
    old.exists = ::lstat(path.constData(), &status) == 0;
    if (!old.exists)
        return errno == ENOENT ? 0 : errno;
    old.mode = status.st_mode & 07777;
    old.owner = status.st_uid;
    old.group = status.st_gid;
    if (S_ISLNK(status.st_mode))
        refusal = Refusal::SymbolicLink;
    else if (!S_ISREG(status.st_mode))
        refusal = Refusal::NotRegular;
    else if ((status.st_mode & S_IWUSR) == 0) // root too: its owner made it read-only on purpose
        refusal = Refusal::ReadOnly;
    else if (::access(path.constData(), W_OK) != 0) // another user's file in a shared folder
        refusal = Refusal::ReadOnly;
    return 0;
}

/// This machine's name as a piece of a file name.
QByteArray hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return QByteArray("host");
    return QByteArray(name).replace('/', '_');
}

/// The part of a temporary file's name that says whose it is: this program, this process, this
/// machine (a shared folder may be written from several).
QByteArray temporaryOwnerTag()
{
    static const QByteArray tag = "~ovix-" + QByteArray::number(qint64(::getpid())) + '@' + hostName() + '-';
    return tag;
}

/// Creates a new file beside path (".name~ovix-PID@HOST-" and six random characters), with the
/// permissions a new file gets (the umask applies); returns its descriptor or -1 with errno.
int createTemporary(const QByteArray &path, QByteArray &temporaryPath)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int slash = path.lastIndexOf('/');
    const QByteArray folder = path.left(slash + 1);
    const QByteArray name = path.mid(slash + 1);
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        temporaryPath = folder + '.' + name + temporaryOwnerTag();
        quint64 random = QRandomGenerator::global()->generate64();
        for (int i = 0; i < 6; ++i, random /= 62)
            temporaryPath += letters[random % 62];
        const int fd = ::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

/// Fills the new file, gives it the old file's permissions and renames it over path;
/// 0, or the errno of the step that failed.
/// Writes every piece; false with errorNumber on the first failure.
bool writePieces(int fd, const ByteFiles::Pieces &next, int &errorNumber)
{
    for (;;) {
        const char *data = nullptr;
        const qint64 size = next(data);
        if (size <= 0)
            return true;
        if (!writeAll(fd, data, size, errorNumber))
            return false;
    }
}

/// The new file takes the old one's owner and group: a save by root (sudo -E, a link into a
/// user's folder) must not leave the user a file of root's. Another user's change of owner is
/// refused by the system, which is fine: such a user cannot have replaced another's file.
int keepOwner(int fd, const OldFile &old)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return errno;
    if (now.st_uid == old.owner && now.st_gid == old.group)
        return 0;
    if (::fchown(fd, old.owner, old.group) == 0 || errno == EPERM)
        return 0;
    return errno;
}

/// Gives the new file the old one's owner and permissions and fills it; 0, or the errno of the
/// step that failed.
int fill(int fd, const ByteFiles::Pieces &next, const OldFile &old)
{
    if (old.exists) {
        if (const int failure = keepOwner(fd, old))
            return failure;
        // After the owner: a change of owner clears the set-id bits.
        if (::fchmod(fd, old.mode) != 0)
            return errno;
    }
    int errorNumber = 0;
    if (!writePieces(fd, next, errorNumber))
        return errorNumber;
    return 0;
}

/// Closes the filled new file and renames it over path; 0, or the errno of the step that failed.
int putInPlace(Descriptor &file, const QByteArray &temporaryPath, const QByteArray &path, bool syncToDisk)
{
    // A user's file reaches the disk before it takes the old one's place: a power cut then
    // leaves the old file or the new one, never an empty one.
    if (syncToDisk && ::fdatasync(file.get()) != 0 && errno != EINVAL)
        return errno;
    if (!file.close())
        return errno;
    if (::rename(temporaryPath.constData(), path.constData()) != 0)
        return errno;
    return 0;
}

/// Removes the temporary files that saves of this program on this machine left in folder when
/// their process was killed: named as createTemporary names them, of a process that no longer
/// runs, and this user's (root: anyone's).
void removeStaleTemporaries(const QByteArray &folder)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+~ovix-(\\d+)@(.+)-[A-Za-z0-9]{6}$"));
    const QString host = QString::fromUtf8(hostName());
    QByteArrayList names;
    QString reason;
    if (!ByteFiles::entryNames(folder.isEmpty() ? QByteArray(".") : folder, names, reason))
        return;
    for (const QByteArray &name : qAsConst(names)) {
        if (!name.startsWith('.') || !name.contains("~ovix-"))
            continue;
        const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(name));
        if (!match.hasMatch() || match.captured(2) != host)
            continue;
        const pid_t pid = pid_t(match.captured(1).toLongLong());
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue; // its process may still be writing it
        const QByteArray path = folder + name;
        struct stat status;
        if (::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
            (status.st_uid == ::geteuid() || ::geteuid() == 0))
            ::unlink(path.constData());
    }
}

/// Which file fd (when path is empty) or path (through links) is; not known when it cannot be
/// looked at. The birth time tells a new file from an old one whose inode number it got; file
/// systems that keep none leave it 0.
ByteFiles::Identity fileIdentity(int fd, const QByteArray &path)
{
    struct statx status;
    const int flags = path.isEmpty() ? AT_EMPTY_PATH : 0;
    if (::statx(path.isEmpty() ? fd : AT_FDCWD, path.constData(), flags, STATX_INO | STATX_BTIME, &status) !=
        0)
        return ByteFiles::Identity();
    ByteFiles::Identity identity;
    identity.device = (quint64(status.stx_dev_major) << 32) | status.stx_dev_minor;
    identity.inode = quint64(status.stx_ino);
    if (status.stx_mask & STATX_BTIME)
        identity.bornNs = qint64(status.stx_btime.tv_sec) * 1000000000 + status.stx_btime.tv_nsec;
    identity.known = true;
    return identity;
}

/// How a replacement went: refused beforehand, failed with an errno, or done (both empty).
struct Replacement {
    Refusal refusal = Refusal::None;
    int errorNumber = 0;

    bool done() const { return refusal == Refusal::None && errorNumber == 0; }
};

/// The first half of a replacement: the new file beside path, filled, not yet in its place.
/// On failure nothing is left of it.
Replacement prepare(const QByteArray &path, const ByteFiles::Pieces &next, Descriptor &file,
                    QByteArray &temporaryPath)
{
    Replacement result;
    OldFile old;
    result.errorNumber = replaceRefusal(path, result.refusal, old);
    if (!result.done())
        return result;
    removeStaleTemporaries(path.left(path.lastIndexOf('/') + 1));
    file = Descriptor(createTemporary(path, temporaryPath));
    if (!file.valid()) {
        result.errorNumber = errno;
        return result;
    }
    result.errorNumber = fill(file.get(), next, old);
    if (result.errorNumber != 0) {
        file.close();
        ::unlink(temporaryPath.constData()); // the old file stays as it was
    }
    return result;
}

/// The second half: the new file in path's place; on failure the old file stays as it was.
int complete(Descriptor &file, const QByteArray &temporaryPath, const QByteArray &path, bool syncToDisk)
{
    const int errorNumber = putInPlace(file, temporaryPath, path, syncToDisk);
    if (errorNumber != 0)
        ::unlink(temporaryPath.constData());
    return errorNumber;
}

/// Writes the pieces as the file path, whole or not at all (see ByteFiles::writeWhole).
Replacement replace(const QByteArray &path, const ByteFiles::Pieces &next, bool syncToDisk)
{
    Descriptor file(-1);
    QByteArray temporaryPath;
    Replacement result = prepare(path, next, file, temporaryPath);
    if (result.done())
        result.errorNumber = complete(file, temporaryPath, path, syncToDisk);
    return result;
}

/// The file a link names is the one the user means: it is replaced, the link stays.
QByteArray linkTarget(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return path;
    const QByteArray target(resolved);
    std::free(resolved);
    return target;
}

QString replacedReason()
{
    return ByteFiles::tr(
        "it is no longer the file that was opened: it was replaced, or a link to another file "
        "was put in its place");
}

/// Why a save was refused or failed, in words, without the path.
QString saveFailure(const Replacement &result)
{
    switch (result.refusal) {
    case Refusal::SymbolicLink: // a link that came between the two looks
        return ByteFiles::tr("it is a symbolic link");
    case Refusal::NotRegular:
        return ByteFiles::tr("it is not a regular file");
    case Refusal::ReadOnly:
        return ByteFiles::tr("it is read-only");
    case Refusal::None:
        break;
    }
    return ByteFiles::systemReason(result.errorNumber);
}

/// One piece: bytes whole.
ByteFiles::Pieces wholeBytes(const QByteArray &bytes)
{
    auto given = std::make_shared<bool>(false);
    return [&bytes, given](const char *&data) {
        data = bytes.constData();
        const qint64 size = *given ? 0 : bytes.size();
        *given = true;
        return size;
    };
}

} // namespace

bool ByteFiles::isDirectory(const QByteArray &path)
{
    struct stat status;
    return ::stat(path.isEmpty() ? "." : path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QString ByteFiles::fileProblem(const QByteArray &path)
{
    struct stat status;
    if (::stat(path.constData(), &status) != 0)
        return statFailure(path, errno);
    return kindFailure(status);
}

bool ByteFiles::readWhole(const QByteArray &path, QByteArray &bytes, QString &reason)
{
    return readWhole(path, nullptr, 0, bytes, reason);
}

bool ByteFiles::readWhole(const QByteArray &path, QByteArray &bytes, QString &reason, Identity &identity)
{
    identity = Identity();
    if (!readWhole(path, nullptr, 0, bytes, reason, &identity)) {
        identity = Identity();
        return false;
    }
    return true;
}

bool ByteFiles::readWhole(const QByteArray &path, char *buffer, qint64 capacity, QByteArray &bytes,
                          QString &reason)
{
    return readWhole(path, buffer, capacity, bytes, reason, nullptr);
}

bool ByteFiles::readWhole(const QByteArray &path, char *buffer, qint64 capacity, QByteArray &bytes,
                          QString &reason, Identity *identity)
{
    reason = fileProblem(path);
    if (!reason.isEmpty())
        return false;
    struct stat status;
    // Without blocking: the entry may have become a pipe since the look above.
    Descriptor file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        reason = cannotBeRead(errno);
        return false;
    }
    if (::fstat(file.get(), &status) != 0) {
        reason = cannotBeRead(errno);
        return false;
    }
    reason = kindFailure(status);
    if (!reason.isEmpty())
        return false;
    if (identity)
        *identity = fileIdentity(file.get(), QByteArray());
    int errorNumber = 0;
    if (!readFile(file.get(), status.st_size, buffer, capacity, bytes, errorNumber)) {
        bytes.clear();
        reason = errorNumber == EFBIG ? tr("is larger than %1 MiB").arg(largestReadBytes / mebibyte)
                                      : cannotBeRead(errorNumber);
        return false;
    }
    return true;
}

bool ByteFiles::writeWhole(const QByteArray &path, const QByteArray &bytes, QString &reason)
{
    return writeWhole(path, wholeBytes(bytes), reason);
}

bool ByteFiles::writeWhole(const QByteArray &path, const Pieces &next, QString &reason)
{
    const Replacement result = replace(path, next, false);
    const QString name = displayName(path);
    switch (result.refusal) {
    case Refusal::SymbolicLink:
        reason = tr("%1 is a symbolic link; it is not replaced").arg(name);
        return false;
    case Refusal::NotRegular:
        reason = tr("%1 is not a regular file; it is not replaced").arg(name);
        return false;
    case Refusal::ReadOnly:
        reason = tr("%1 is read-only; it is not replaced").arg(name);
        return false;
    case Refusal::None:
        break;
    }
    if (result.errorNumber == 0)
        return true;
    reason = tr("%1 cannot be written: %2").arg(name, systemReason(result.errorNumber));
    return false;
}

bool ByteFiles::saveWhole(const QByteArray &path, const QByteArray &bytes, QString &reason)
{
    Identity any;
    return saveWhole(path, bytes, reason, any);
}

bool ByteFiles::saveWhole(const QByteArray &path, const QByteArray &bytes, QString &reason,
                          Identity &identity)
{
    PendingSave pending;
    if (!beginSave(path, bytes, reason, identity, true, pending))
        return false;
    if (finishSave(pending, reason))
        return true;
    identity = pending.expected();
    return false;
}

ByteFiles::Identity ByteFiles::identityOf(const QByteArray &path)
{
    return fileIdentity(-1, path);
}

QByteArray ByteFiles::saveTarget(const QByteArray &path)
{
    return linkTarget(path);
}

bool ByteFiles::beginSave(const QByteArray &path, const QByteArray &bytes, QString &reason,
                          Identity &identity, bool checkIdentity, PendingSave &pending)
{
    pending = PendingSave();
    const QByteArray target = linkTarget(path);
    const Identity now = identity.known && checkIdentity ? fileIdentity(-1, target) : Identity();
    if (now.known && now != identity) {
        reason = replacedReason();
        return false;
    }
    Descriptor file(-1);
    QByteArray temporaryPath;
    const Replacement result = prepare(target, wholeBytes(bytes), file, temporaryPath);
    if (!result.done()) {
        reason = saveFailure(result);
        return false;
    }
    pending.m_expected = identity;
    // The new file is the one the name will stand for once it is in its place.
    identity = fileIdentity(file.get(), QByteArray());
    pending.m_written = identity;
    pending.m_target = target;
    pending.m_temporaryPath = temporaryPath;
    pending.m_fd = file.release();
    return true;
}

bool ByteFiles::finishSave(PendingSave &pending, QString &reason)
{
    Descriptor file(pending.m_fd);
    pending.m_fd = -1;
    const QByteArray temporaryPath = std::exchange(pending.m_temporaryPath, QByteArray());
    if (pending.m_expected.known) {
        // Looked at again: the name may have been given to another file while this one was written.
        const Identity now = fileIdentity(-1, pending.m_target);
        if (now.known && now != pending.m_expected) {
            file.close();
            ::unlink(temporaryPath.constData());
            reason = replacedReason();
            return false;
        }
    }
    Replacement result;
    result.errorNumber = complete(file, temporaryPath, pending.m_target, true);
    if (result.done())
        return true;
    reason = saveFailure(result);
    return false;
}

ByteFiles::PendingSave::~PendingSave()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_temporaryPath.constData()); // dropped unfinished: the old file stays
}

ByteFiles::PendingSave::PendingSave(PendingSave &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_temporaryPath(std::move(other.m_temporaryPath)),
      m_target(std::move(other.m_target)), m_expected(other.m_expected), m_written(other.m_written)
{
}

ByteFiles::PendingSave &ByteFiles::PendingSave::operator=(PendingSave &&other) noexcept
{
    if (this != &other) {
        PendingSave dropped(std::move(*this));
        m_fd = std::exchange(other.m_fd, -1);
        m_temporaryPath = std::move(other.m_temporaryPath);
        m_target = std::move(other.m_target);
        m_expected = other.m_expected;
        m_written = other.m_written;
    }
    return *this;
}

bool ByteFiles::entryNames(const QByteArray &directory, QByteArrayList &names, QString &reason)
{
    DIR *folder = ::opendir(directory.isEmpty() ? "." : directory.constData());
    if (!folder) {
        reason = cannotBeRead(errno);
        return false;
    }
    errno = 0;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
        errno = 0;
    }
    const int errorNumber = errno;
    ::closedir(folder);
    if (errorNumber != 0) {
        reason = cannotBeRead(errorNumber);
        return false;
    }
    return true;
}

QByteArray ByteFiles::absolute(const QByteArray &path, const QByteArray &base)
{
    const QByteArray joined = path.startsWith('/') ? path : base + '/' + path;
    QByteArray cleaned;
    cleaned.reserve(joined.size());
    for (const QByteArray &segment : joined.split('/')) {
        if (segment.isEmpty() || segment == ".")
            continue;
        cleaned += '/';
        cleaned += segment;
    }
    return cleaned.isEmpty() ? QByteArray("/") : cleaned;
}

QByteArray ByteFiles::absolute(const QByteArray &path)
{
    return absolute(path, currentDirectory());
}

QByteArray ByteFiles::currentDirectory()
{
    char *folder = ::getcwd(nullptr, 0);
    if (!folder)
        return QByteArray("."); // a removed current folder: relative paths still work
    QByteArray result(folder);
    std::free(folder);
    return result;
}

QByteArray ByteFiles::directoryOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArray();
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray ByteFiles::nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QString ByteFiles::systemReason(int errorNumber)
{
    char buffer[256];
    // The GNU strerror_r: returns the text, in buffer or in the library's own tables.
    const char *text = ::strerror_r(errorNumber, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

QString ByteFiles::displayName(const QByteArray &path)
{
    return QFile::decodeName(path);
}

QByteArray ByteFiles::lineText(const QByteArray &path)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray line;
    line.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            line.append("\\x").append(hex[byte >> 4]).append(hex[byte & 0xf]);
        else
            line.append(c);
    }
    return line;
}
