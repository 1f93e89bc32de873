// The secure store's gate and failure reports, and the device credential file through the real
// file layer: sealing, modes, locking, atomic replacement and damaged content.
#include "await.h"
#include "core/auth/device_app_token_store.h"
#include "core/platform/credential_sealer.h"
#include "core/platform/device_credential_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/storage_failure.h"
#include "log_capture.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vesk;
using vesk::test::await;
using vesk::test::awaitFailure;

namespace {

// The token holds the text "app-secret", which roundTripThroughTheFile searches for in the raw
// file to show that the value is not stored in the clear. Change the two together, or that check
// passes without proving anything.
const QString kSecret = QStringLiteral("{\"token\":\"app-secret-Zq81\",\"id\":\"at-1\"}");

// Gives only the permission bits, so a regular file with st_mode 0100600 compares as 0600. A path
// that cannot be examined gives 0, which matches neither 0700 nor 0600, so a missing file fails
// the comparisons below.
mode_t modeOf(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

// A file that cannot be opened reads as empty bytes, the same as an empty file. Where the
// difference matters, the tests ask QFile::exists instead.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening creates the file but not its folder, so the folder must exist first. The content is
// flushed when the QFile goes out of scope, before the caller builds a store that reads it. A
// failing QVERIFY leaves this helper, not the test that called it.
void replaceContent(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Holds the writers' lock the way another process would.
class ForeignLock {
public:
    // flock belongs to the open file description, so a separate open of the same path conflicts
    // with the store's own lock even inside one process. The call blocks while someone else holds
    // the lock, so writes started earlier must be awaited before this is built.
    explicit ForeignLock(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600);
        ::flock(m_fd, LOCK_EX);
    }
    ~ForeignLock() { release(); }
    // Closing the only descriptor drops the lock. Setting it to -1 makes a second call harmless,
    // which matters because the destructor calls this again after a test has released early.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

} // namespace

class TestSecureStorage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    QString folder;

    QString store() const { return folder + QStringLiteral("/device_credentials.json"); }

private slots:
    // Qt Test runs this before each test function and data row, so tests start with no file, no
    // folder and no lock. Stores built without a path then resolve to the temporary home through
    // the environment.
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which deletes the last test's
        // files.
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        // The "data" folder is named but not created, so the folders whose modes
        // roundTripThroughTheFile checks are made by the store itself. Setting the variable here
        // also undoes what theFolderIsTheUsersOwnOrNothing does to it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home->filePath(QStringLiteral("data"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home->path()));
        // Must follow the environment changes: the default folder is derived from them, and it is
        // an empty optional when no usable home is known.
        folder = *FileDeviceCredentialStore::defaultFolder();
    }

    void callsReachThePlatformOneAtATimeInCallOrder()
    {
        InMemorySecureStore slow;
        InMemorySecureStore fast;
        // The delay keeps the first call pending long enough to see whether the second store waits
        // for it. Only the key "first" fails, so the later read on the same slow store can still
        // succeed.
        slow.latency = std::chrono::milliseconds(30);
        slow.failingKeys = {QStringLiteral("first")};

        // All three calls are started before any is awaited, so their order comes from the calls
        // and not from the awaits.
        auto first = slow.write(QStringLiteral("first"), QStringLiteral("1"));
        auto second = fast.write(QStringLiteral("second"), QStringLiteral("2"));
        auto third = slow.read(QStringLiteral("second"));
        QVERIFY(fast.calls.isEmpty()); // waits for the slow store's call, another instance's

        await(std::move(second));
        // Once the second call is done, the first must have finished before it, while the third
        // has only just had its turn and still faces the slow store's 30 ms.
        QVERIFY(first.isReady());
        QVERIFY(!third.isReady());
        QCOMPARE(fast.values.value(QStringLiteral("second")), QStringLiteral("2"));
        QVERIFY(awaitFailure<StorageFailure>(std::move(first))); // the failure did not hold anyone up
        // The two stores share the order of calls but not their values: "second" was written to
        // the fast one, so the slow one has nothing under it.
        QCOMPARE(await(std::move(third)), std::nullopt);
    }

    void failuresAreReportedWithoutValues()
    {
        InMemorySecureStore secrets;
        secrets.failure = QStringLiteral("no keyring on the bus");
        vesk::test::LogCapture log;
        const auto written
            = awaitFailure<StorageFailure>(secrets.write(QStringLiteral("k"), QStringLiteral("s3cr3t-value")));
        QVERIFY(written);
        QCOMPARE(written->reason(), QStringLiteral("no keyring on the bus"));
        QVERIFY(awaitFailure<StorageFailure>(secrets.read(QStringLiteral("k"))));
        QVERIFY(awaitFailure<StorageFailure>(secrets.remove(QStringLiteral("k"))));
        // Comparing the whole list proves that the value given to write appears in no line, and
        // that a failure is logged once, with its key and reason. A removal is logged as "delete".
        QCOMPARE(log.lines,
            (QStringList{">>>>> [SECSTORE] write FAILED key=k error=no keyring on the bus",
                ">>>>> [SECSTORE] read FAILED key=k error=no keyring on the bus",
                ">>>>> [SECSTORE] delete FAILED key=k error=no keyring on the bus"}));

        secrets.failure.reset();
        QCOMPARE(await(secrets.read(QStringLiteral("absent"))), std::nullopt); // nothing is not a failure
        await(secrets.remove(QStringLiteral("absent")));
    }

    void roundTripThroughTheFile()
    {
        InMemorySecureStore secrets;
        SecretBoxSealer sealer(secrets);
        FileDeviceCredentialStore writer(sealer);
        QCOMPARE(
            writer.storePath(), home->filePath(QStringLiteral("data/Quenorlink/QuenorID/device_credentials.json")));

        // This one write has to create both folders, the sealing key, the lock file and the
        // credential file, all of which are checked below.
        await(writer.write(QStringLiteral("app_token"), kSecret));

        QCOMPARE(modeOf(home->filePath(QStringLiteral("data/Quenorlink"))), mode_t(0700));
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(store()), mode_t(0600));
        QCOMPARE(modeOf(store() + QStringLiteral(".lock")), mode_t(0600));
        // The lock file stays after a write, but the temporary file must be gone, since the new
        // content has taken the real name.
        QVERIFY(!QFile::exists(store() + QStringLiteral(".tmp")));
        const QByteArray onDisk = contentOf(store());
        QVERIFY(!onDisk.contains("app-secret"));
        QVERIFY(QJsonDocument::fromJson(onDisk).object().value(QStringLiteral("app_token")).isString());
        QVERIFY(secrets.values.contains(QStringLiteral("vesk_v2.device_credential_key")));

        // Another store over the same user's key reads it from disk.
        SecretBoxSealer again(secrets);
        FileDeviceCredentialStore reader(again);
        // The reader has its own sealer and file store, so the value can come only from the disk
        // and the key only from the shared keyring, not from anything the writer remembers.
        QCOMPARE(await(reader.read(QStringLiteral("app_token"))), kSecret);
        QCOMPARE(await(reader.read(QStringLiteral("other"))), std::nullopt);

        // A folder someone widened is narrowed at the next write.
        QVERIFY(QFile::setPermissions(folder,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                | QFileDevice::ExeOther));
        // The permissions just set amount to 0705. Writing the same value again must still bring
        // the folder back to 0700, so the mode is corrected on existing folders and not only at
        // creation.
        await(writer.write(QStringLiteral("app_token"), kSecret));
        QCOMPARE(modeOf(folder), mode_t(0700));
    }

    void wrongKeyMissingKeyAndTamperingReadAsFailures()
    {
        InMemorySecureStore secrets;
        SecretBoxSealer sealer(secrets);
        FileDeviceCredentialStore writer(sealer);
        await(writer.write(QStringLiteral("app_token"), kSecret));

        // Another user's key (or a keyring that lost it) cannot open the value.
        InMemorySecureStore otherUser;
        SecretBoxSealer otherSealer(otherUser);
        // Sealing something gives this keyring a key, so the read below meets a wrong key. Without
        // it, the case would be the same as the missing key tested next.
        await(otherSealer.seal("makes a key of its own"));
        FileDeviceCredentialStore other(otherSealer);
        QVERIFY(awaitFailure<StorageFailure>(other.read(QStringLiteral("app_token"))));
        // The same unreadable value is a failure from the file store but an absent record from
        // lire(). The empty list means no delays for further tries.
        QCOMPARE(await(DeviceAppTokenStore(other, {}).lire()), std::nullopt);

        InMemorySecureStore empty;
        SecretBoxSealer keyless(empty);
        FileDeviceCredentialStore withoutKey(keyless);
        QVERIFY(awaitFailure<StorageFailure>(withoutKey.read(QStringLiteral("app_token"))));
        QVERIFY(empty.values.isEmpty()); // reading never makes a key

        // A keyring that cannot be read never leads to a new key either.
        secrets.failure = QStringLiteral("locked");
        SecretBoxSealer locked(secrets);
        FileDeviceCredentialStore lockedStore(locked);
        QVERIFY(awaitFailure<StorageFailure>(lockedStore.write(QStringLiteral("app_token"), kSecret)));
        secrets.failure.reset();
        // The original value still opens, so the refused write replaced neither the file's content
        // nor the key in the keyring.
        QCOMPARE(await(FileDeviceCredentialStore(sealer).read(QStringLiteral("app_token"))), kSecret);

        QJsonObject content = QJsonDocument::fromJson(contentOf(store())).object();
        QByteArray sealed = QByteArray::fromBase64(content.value(QStringLiteral("app_token")).toString().toLatin1());
        // Flipping the lowest bit of the last byte keeps the length and the base64 valid, so only
        // the sealer's own integrity check can reject the value.
        sealed[sealed.size() - 1] = char(sealed.at(sealed.size() - 1) ^ 1);
        content.insert(QStringLiteral("app_token"), QString::fromLatin1(sealed.toBase64()));
        // "AAAA" is valid base64 but decodes to just three bytes, while "!!" below has no base64
        // characters at all. Both must fail as damaged instead of reading as absent.
        content.insert(QStringLiteral("short"), QStringLiteral("AAAA"));
        content.insert(QStringLiteral("not base64"), QStringLiteral("!!"));
        replaceContent(store(), QJsonDocument(content).toJson());
        FileDeviceCredentialStore reader(sealer);
        for (const QString &key : {QStringLiteral("app_token"), QStringLiteral("short"), QStringLiteral("not base64")})
            QVERIFY(awaitFailure<StorageFailure>(reader.read(key)));
    }

    // A value whose key is locked away can still be set aside, sealed as it was, and opens
    // under its new name once the key is back; a taken name is never overwritten.
    void aValueMovesWithoutItsKey()
    {
        InMemorySecureStore secrets;
        SecretBoxSealer sealer(secrets);
        await(FileDeviceCredentialStore(sealer).write(QStringLiteral("app_token"), kSecret));
        await(FileDeviceCredentialStore(sealer).write(QStringLiteral("taken"), QStringLiteral("other")));

        secrets.failure = QStringLiteral("locked");
        SecretBoxSealer locked(secrets);
        FileDeviceCredentialStore lockedStore(locked);
        QVERIFY(awaitFailure<StorageFailure>(lockedStore.read(QStringLiteral("app_token"))));
        // The refused move must also leave its source in place, because the next line moves the
        // same value again and succeeds.
        QVERIFY(awaitFailure<StorageFailure>(lockedStore.move(QStringLiteral("app_token"), QStringLiteral("taken"))));
        await(lockedStore.move(QStringLiteral("app_token"), QStringLiteral("app_token.set_aside")));
        await(lockedStore.move(QStringLiteral("absent"), QStringLiteral("elsewhere"))); // nothing to move
        secrets.failure.reset();

        FileDeviceCredentialStore reader(sealer);
        QCOMPARE(await(reader.read(QStringLiteral("app_token"))), std::nullopt);
        // The value opens under a name it was not sealed under, so sealing must not depend on the
        // entry's name. Binding the two would make a moved value unreadable.
        QCOMPARE(await(reader.read(QStringLiteral("app_token.set_aside"))), kSecret);
        QCOMPARE(await(reader.read(QStringLiteral("taken"))), QStringLiteral("other"));
        QCOMPARE(await(reader.read(QStringLiteral("elsewhere"))), std::nullopt);
    }

    void damagedFilesReadAsEmptyAndAreReplacedWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Valid JSON, but not an object, so it has no named entries to read.
        QTest::newRow("a list") << QByteArray("[\"app_token\"]");
        QTest::newRow("truncated") << QByteArray("{\"app_token\": \"abc");
        // The length is explicit because the text starts with a zero byte, at which a plain C
        // string would end. It counts two control bytes and seven letters.
        QTest::newRow("not json") << QByteArray("\x00\x01garbage", 9);
        QTest::newRow("empty") << QByteArray();
    }

    void damagedFilesReadAsEmptyAndAreReplacedWhole()
    {
        QFETCH(QByteArray, content);
        // No store has written yet, so the folder does not exist and the damaged file could not be
        // created without this.
        QVERIFY(QDir().mkpath(folder));
        replaceContent(store(), content);
        InMemorySecureStore secrets;
        SecretBoxSealer sealer(secrets);
        FileDeviceCredentialStore credentials(sealer);
        // A file that cannot be parsed counts as nothing stored, unlike a single damaged value in
        // a sound file, which is a failure. This lets the write below start afresh.
        QCOMPARE(await(credentials.read(QStringLiteral("app_token"))), std::nullopt);
        await(credentials.write(QStringLiteral("app_token"), kSecret));
        const QJsonObject written = QJsonDocument::fromJson(contentOf(store())).object();
        QCOMPARE(written.keys(), QStringList{QStringLiteral("app_token")});
    }

    void valuesThatAreNotTextAreDroppedAtTheNextSave()
    {
        InMemorySecureStore secrets;
        SecretBoxSealer sealer(secrets);
        await(FileDeviceCredentialStore(sealer).write(QStringLiteral("app_token"), kSecret));
        QJsonObject content = QJsonDocument::fromJson(contentOf(store())).object();
        content.insert(QStringLiteral("other"), 5);
        replaceContent(store(), QJsonDocument(content).toJson());

        FileDeviceCredentialStore credentials(sealer);
        QCOMPARE(await(credentials.read(QStringLiteral("app_token"))), kSecret);
        // Saving one entry rewrites the whole file: the sealed "app_token" is carried over and the
        // number 5 is left out. QJsonObject keeps its keys sorted, so the list compared below has
        // a fixed order.
        await(credentials.write(QStringLiteral("second"), QStringLiteral("v")));
        QCOMPARE(QJsonDocument::fromJson(contentOf(store())).object().keys(), (QStringList{"app_token", "second"}));
    }

    void deletingWhatIsNotThereWritesNothing()
    {
        InMemorySecureStore secrets;
        SecretBoxSealer sealer(secrets);
        FileDeviceCredentialStore credentials(sealer);
        await(credentials.remove(QStringLiteral("app_token")));
        QVERIFY(!QFile::exists(store()));
        // Removing needs no sealing, so it must not create a key in the keyring either.
        QVERIFY(secrets.values.isEmpty());

        await(credentials.write(QStringLiteral("app_token"), kSecret));
        await(credentials.remove(QStringLiteral("app_token")));
        // Removing the last entry leaves an empty JSON object.
        QCOMPARE(QJsonDocument::fromJson(contentOf(store())).object(), QJsonObject());
    }

    void aBusyLockFailsAtOnceAndChangesNothing()
    {
        InMemorySecureStore secrets;
        SecretBoxSealer sealer(secrets);
        FileDeviceCredentialStore credentials(sealer);
        await(credentials.write(QStringLiteral("app_token"), QStringLiteral("first")));
        const QByteArray before = contentOf(store());

        ForeignLock other(store() + QStringLiteral(".lock"));
        // A write or removal that waited for the lock would never end: the bounded await fails it.
        QVERIFY(awaitFailure<StorageFailure>(credentials.write(QStringLiteral("app_token"), QStringLiteral("second"))));
        QVERIFY(awaitFailure<StorageFailure>(credentials.remove(QStringLiteral("app_token"))));
        QCOMPARE(contentOf(store()), before);
        // Reading works while another holder has the lock; only changes to the file need it.
        QCOMPARE(await(credentials.read(QStringLiteral("app_token"))), QStringLiteral("first"));

        // The device record tries again briefly, and gets through once the lock is free.
        DeviceAppTokenStore device(credentials, {std::chrono::milliseconds(20), std::chrono::milliseconds(40)});
        // The lock is freed after 10 ms, so the attempt made after the 20 ms delay can succeed,
        // with the 40 ms one in reserve. The write cannot succeed before the timer has run, so the
        // captured reference is still valid then.
        QTimer::singleShot(10, [&other] { other.release(); });
        QVERIFY(await(device.ecrire(QStringLiteral("at-2"), QStringLiteral("t2"))));
        QCOMPARE(await(device.lire())->id, QStringLiteral("at-2"));
    }

    void aFailedSaveIsNeverClaimedByTheCache()
    {
        InMemorySecureStore secrets;
        SecretBoxSealer sealer(secrets);
        FileDeviceCredentialStore credentials(sealer);
        await(credentials.write(QStringLiteral("app_token"), QStringLiteral("first")));

        // A directory under the temporary file's name cannot be opened for writing, so the save
        // fails before the real file is touched.
        QVERIFY(QDir().mkdir(store() + QStringLiteral(".tmp"))); // the next content cannot be written
        QVERIFY(awaitFailure<StorageFailure>(credentials.write(QStringLiteral("app_token"), QStringLiteral("second"))));
        // Asking the same instance matters here: it must not answer with "second", which it was
        // given but could not save.
        QCOMPARE(await(credentials.read(QStringLiteral("app_token"))), QStringLiteral("first"));
        QVERIFY(QDir().rmdir(store() + QStringLiteral(".tmp")));
        await(credentials.write(QStringLiteral("app_token"), QStringLiteral("third")));
        // A new store shows that "third" reached the disk and is not just remembered by the
        // instance that wrote it.
        QCOMPARE(await(FileDeviceCredentialStore(sealer).read(QStringLiteral("app_token"))), QStringLiteral("third"));
    }

    void theFolderIsTheUsersOwnOrNothing()
    {
        // init() sets XDG_DATA_HOME again for the next test but not HOME, so HOME is saved here
        // and put back at the end.
        const QByteArray realHome = qgetenv("HOME");
        // The XDG rules accept only absolute paths, so a relative one is ignored and the folder
        // falls back to .local/share under HOME.
        qputenv("XDG_DATA_HOME", "relative/path");
        qputenv("HOME", QFile::encodeName(home->path()));
        QCOMPARE(FileDeviceCredentialStore::defaultFolder(),
            home->filePath(QStringLiteral(".local/share/Quenorlink/QuenorID")));

        qunsetenv("XDG_DATA_HOME");
        qunsetenv("HOME");
        // With neither variable set there is no folder at all, and no other place is chosen. The
        // store built next must then fail both writes and reads.
        QCOMPARE(FileDeviceCredentialStore::defaultFolder(), std::nullopt);
        InMemorySecureStore secrets;
        SecretBoxSealer sealer(secrets);
        FileDeviceCredentialStore nowhere(sealer);
        QVERIFY(awaitFailure<StorageFailure>(nowhere.write(QStringLiteral("app_token"), kSecret)));
        QVERIFY(awaitFailure<StorageFailure>(nowhere.read(QStringLiteral("app_token"))));
        // The refused write must not leave a key behind in the keyring for a file that does not
        // exist.
        QVERIFY(secrets.values.isEmpty());
        qputenv("HOME", realHome);
    }
};

VESK_TEST_MAIN(TestSecureStorage)
#include "tst_secure_storage.moc"
