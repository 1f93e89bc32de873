/*
 * Keeps sealed credentials as base64 strings in one JSON object on disk, readable by the user
 * alone. Reads go through load() and its cache, then unseal the value. Changes go through
 * changeUnderLock, which takes the writers' lock, reloads the file, lets a callback edit a copy
 * and saves only if it asks to. Saving writes a temporary file and renames it over the store, so a
 * reader sees the old or the new content, not a mixture. Values are sealed before the lock is
 * taken, and moving a key does not unseal its value.
 */
#include "core/platform/device_credential_store.h"

#include "core/platform/credential_sealer.h"
#include "core/platform/storage_failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Takes the error number as an argument because close and unlink may overwrite errno; callers that
// clean up first save it beforehand.
StorageFailure fileFailure(const QString &what, int error)
{
    return StorageFailure(
        QStringLiteral("device credential file: %1 (%2)").arg(what, QString::fromLocal8Bit(std::strerror(error))));
}

// Creates `path` and its missing parents, each readable by the user alone.
void makeFolders(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    // stat follows links, so a parent that is a link to a folder is accepted. When it fails for
    // any reason, the mkdir below reports the cause.
    if (::stat(native.constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            throw fileFailure(QStringLiteral("not a folder: ") + path, ENOTDIR);
        return;
    }
    const QString parent = QFileInfo(path).path();
    // Parents come first: for /h/a/b with only /h present, this creates /h/a and then /h/a/b. The
    // comparison ends the recursion at the root.
    if (parent != path)
        makeFolders(parent);
    // EEXIST is accepted because another process may create the folder between the check and this
    // call.
    if (::mkdir(native.constData(), kFolderMode) != 0 && errno != EEXIST)
        throw fileFailure(QStringLiteral("cannot create ") + path, errno);
}

// The writers' lock: taken without waiting, released when this goes.
class WriterLock {
public:
    explicit WriterLock(const QString &path)
    {
        // The lock has its own file because saving renames a new file over the store, and a lock
        // on the replaced file would no longer keep others out. O_CLOEXEC keeps started programs
        // from inheriting the descriptor and holding the lock on.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
        if (m_fd < 0)
            throw fileFailure(QStringLiteral("cannot open the lock file"), errno);
        // A lock held elsewhere fails at once, even when the holder is another store object in
        // this process, since flock belongs to the open file and not to the process.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // The destructor does not run when the constructor throws, so the descriptor is closed
            // here.
            const int error = errno;
            ::close(m_fd);
            throw fileFailure(QStringLiteral("the store is being written by someone else"), error);
        }
    }
    ~WriterLock()
    {
        ::flock(m_fd, LOCK_UN); // a failure to release is of no consequence: closing releases too
        ::close(m_fd);
    }
    // A copy would unlock and close the same descriptor twice.
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

private:
    int m_fd = -1;
};

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    // write may take fewer bytes than offered, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0) {
            if (errno == EINTR)
                continue;
            throw fileFailure(QStringLiteral("cannot write the new content"), errno);
        }
        written += step;
    }
}

// Writes `bytes` to `temporary`, flushes it to disk and renames it over `target`.
void replaceFile(const QString &temporary, const QString &target, const QByteArray &bytes)
{
    const QByteArray tmp = QFile::encodeName(temporary);
    // O_TRUNC lets a temporary file left by an interrupted save be reused; O_NOFOLLOW refuses a
    // link in its place.
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd < 0)
        throw fileFailure(QStringLiteral("cannot create the new content"), errno);
    try {
        // The mode given to open applies only to a newly created file, so a leftover one could
        // still have wider rights.
        if (::fchmod(fd, kFileMode) != 0)
            throw fileFailure(QStringLiteral("cannot protect the new content"), errno);
        writeAll(fd, bytes);
        // The content must reach the disk before the rename; otherwise a crash could leave the new
        // name on an empty or partial file.
        if (::fsync(fd) != 0)
            throw fileFailure(QStringLiteral("cannot flush the new content"), errno);
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.constData());
        throw;
    }
    // close can report a late write error. It stands outside the try block so that the handler
    // cannot close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tmp.constData());
        throw fileFailure(QStringLiteral("cannot flush the new content"), error);
    }
    if (::rename(tmp.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(tmp.constData());
        throw fileFailure(QStringLiteral("cannot replace the store"), error);
    }
    // The rename itself reaches the disk with the folder.
    const int folder
        = ::open(QFile::encodeName(QFileInfo(target).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the new content is in place, so failing to open or flush the folder is not reported
    // as a failed save.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

// With neither a given nor a default folder, construction still succeeds; the operations throw
// later, when they need the folder.
FileDeviceCredentialStore::FileDeviceCredentialStore(CredentialSealer &sealer, std::optional<QString> folder)
    : m_sealer(sealer), m_folder(folder ? std::move(folder) : defaultFolder())
{
}

std::optional<QString> FileDeviceCredentialStore::defaultFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the base directory specification asks, and the
    // default under HOME is used.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            return std::nullopt;
        base = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base + QStringLiteral("/Quenorlink/QuenorID"));
}

QString FileDeviceCredentialStore::folder() const
{
    if (!m_folder)
        throw StorageFailure(QStringLiteral("device credential file: no user data folder"));
    return *m_folder;
}

// Unlike folder(), gives an empty path instead of throwing when there is no folder.
QString FileDeviceCredentialStore::storePath() const
{
    return m_folder ? *m_folder + QLatin1Char('/') + kFileName : QString();
}

void FileDeviceCredentialStore::ensureFolder() const
{
    const QString path = folder();
    makeFolders(path);
    // A folder left with wider rights by someone else's hand is narrowed; one that is not ours
    // is not used.
    struct stat info { };
    const QByteArray native = QFile::encodeName(path);
    // lstat does not follow links, so a link in place of the folder itself fails the S_ISDIR test
    // below.
    if (::lstat(native.constData(), &info) != 0)
        throw fileFailure(QStringLiteral("cannot inspect the folder"), errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw fileFailure(QStringLiteral("the folder is not the user's own"), EPERM);
    if ((info.st_mode & 0777) != kFolderMode && ::chmod(native.constData(), kFolderMode) != 0)
        throw fileFailure(QStringLiteral("cannot protect the folder"), errno);
}

const FileDeviceCredentialStore::Content &FileDeviceCredentialStore::load()
{
    // Once filled, the cache answers without looking at the file; changeUnderLock and a failed
    // save clear it.
    if (m_cache)
        return *m_cache;
    Content content;
    QFile file(storePath());
    // A missing file gives an empty map, which is how the first write starts.
    if (m_folder && file.open(QIODevice::ReadOnly)) {
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        const QJsonObject object = document.object(); // empty unless the file holds an object
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isString())
                content.insert(it.key(), it.value().toString());
        }
    }
    m_cache = content;
    return *m_cache;
}

void FileDeviceCredentialStore::save(const Content &content)
{
    QJsonObject object;
    for (auto it = content.begin(); it != content.end(); ++it)
        object.insert(it.key(), it.value());
    const QString path = storePath();
    try {
        replaceFile(path + QStringLiteral(".tmp"), path, QJsonDocument(object).toJson(QJsonDocument::Compact));
    } catch (...) {
        // What is on disk is unknown to us now; the next read looks again.
        m_cache.reset();
        throw;
    }
    // Set only after the file has been replaced, so the cache does not run ahead of the disk.
    m_cache = content;
}

// Runs change on a fresh copy of the content and saves when it returns true. If it returns false
// or throws, the store file stays untouched. The callback is an ordinary function, so the lock is
// not held across a suspension.
void FileDeviceCredentialStore::changeUnderLock(const std::function<bool(Content &)> &change)
{
    // Must come first: the lock file lies in this folder.
    ensureFolder();
    const WriterLock lock(storePath() + QStringLiteral(".lock"));
    m_cache.reset(); // read the file as it is now, under the lock
    Content content = load();
    if (change(content))
        save(content);
}

QCoro::Task<std::optional<QString>> FileDeviceCredentialStore::read(QString key)
{
    // Called only for its exception when there is no data folder; otherwise load() would report
    // the key as merely absent.
    folder();
    const Content &content = load();
    const auto found = content.constFind(key);
    if (found == content.constEnd())
        co_return std::nullopt;
    const auto sealed = QByteArray::fromBase64Encoding(found->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!sealed)
        throw StorageFailure(QStringLiteral("device credential file: a value is not base64"));
    // Only the decoded copy is used from here on: content and found point into m_cache, which
    // another call may replace while this one is suspended.
    const QByteArray plain = co_await m_sealer.open(*sealed);
    co_return QString::fromUtf8(plain);
}

QCoro::Task<> FileDeviceCredentialStore::write(QString key, QString value)
{
    folder();
    // Sealing comes before the lock, so a sealer that is slow or fails neither blocks other
    // writers nor touches the file.
    const QByteArray sealed = co_await m_sealer.seal(value.toUtf8());
    const QString encoded = QString::fromLatin1(sealed.toBase64());
    changeUnderLock([&](Content &content) {
        content.insert(key, encoded);
        return true;
    });
}

QCoro::Task<> FileDeviceCredentialStore::remove(QString key)
{
    // Removing an absent key succeeds without rewriting the file.
    changeUnderLock([&](Content &content) { return content.remove(key) > 0; });
    co_return;
}

QCoro::Task<> FileDeviceCredentialStore::move(QString from, QString to)
{
    // The sealed text changes its key as it is, so no decryption key is needed, and a single save
    // covers both the new and the old name.
    changeUnderLock([&](Content &content) {
        // An absent source is a quiet no-op; a target in use throws before anything is edited,
        // which includes moving an existing key onto itself.
        if (!content.contains(from))
            return false;
        if (content.contains(to))
            throw StorageFailure(QStringLiteral("device credential file: the target key is taken"));
        content.insert(to, content.take(from));
        return true;
    });
    co_return;
}

// The general form, built from read, write and remove for stores without a move of their own.
// These are separate steps, not one change.
QCoro::Task<> DeviceCredentialStore::move(QString from, QString to)
{
    const std::optional<QString> value = co_await read(from);
    if (!value)
        co_return;
    if (co_await read(to))
        throw StorageFailure(QStringLiteral("device credential store: the target key is taken"));
    // Written before the old key is removed, so a failure in between leaves the value under both
    // keys rather than under none.
    co_await write(to, *value);
    co_await remove(from);
}

} // namespace vesk
