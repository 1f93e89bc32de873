// The secure store against a real Secret Service: a throwaway gnome-keyring on a private session
// bus that tests/auth/with-private-keyring.sh starts and stops. Without that script the keyring
// tests skip, so the user's own keyring is never touched.
#include "await.h"
#include "core/auth/device_app_token_store.h"
#include "core/auth/refresh_token_store.h"
#include "core/desktop/instance_channel_secret.h"
#include "core/platform/credential_sealer.h"
#include "core/platform/device_credential_store.h"
#include "core/platform/secret_service_store.h"
#include "core/platform/storage_failure.h"
#include "test_main.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace vesk;
using vesk::test::await;
using vesk::test::awaitFailure;

// The binary has two ctest entries: straight, with a bus that leads nowhere (VESK_NO_KEYRING), and
// through the script (VESK_PRIVATE_KEYRING). Each function runs in one of them and leaves the
// other at once; anywhere else the keyring is missing, and never the user's own is used.
#define REQUIRE_PRIVATE_KEYRING()                                                                                      \
    if (qEnvironmentVariable("VESK_NO_KEYRING") == QLatin1String("1"))                                                 \
        QSKIP("runs in tst_secret_service_keyring");                                                                   \
    VESK_REQUIRE_PREREQUISITE(qEnvironmentVariable("VESK_PRIVATE_KEYRING") == QLatin1String("1"),                      \
        "runs only inside tests/auth/with-private-keyring.sh")

class TestSecretService : public QObject {
    Q_OBJECT

private slots:
    // First of the keyring tests, while nothing has run a lookup in this process: an absent item
    // is told by a search, without the keychain's library and its key exchange with the service.
    void anAbsentItemIsFoundAbsentWithoutOpeningASession()
    {
        REQUIRE_PRIVATE_KEYRING();
        if (qgetenv("XDG_CURRENT_DESKTOP").toLower().contains("kde"))
            QSKIP("in a KDE session every read is the keychain's own look-up");
        QCOMPARE(await(SecretServiceStore().read(QStringLiteral("test.never_written"))), std::nullopt);
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY2(!maps.readAll().contains("libsecret"), "an absent item loaded libsecret");
    }

    // Items are ours by service and key: the same key under another service, or another key, is
    // not found, and finding an item by its attributes still reads its value.
    void findsOnlyTheItemOfItsServiceAndKey()
    {
        REQUIRE_PRIVATE_KEYRING();
        SecretServiceStore other(QStringLiteral("quenorvesk-other"));
        await(other.write(QStringLiteral("test.shared_key"), QStringLiteral("not ours")));
        SecretServiceStore ours;
        QCOMPARE(await(ours.read(QStringLiteral("test.shared_key"))), std::nullopt);
        await(ours.write(QStringLiteral("test.shared_key_2"), QStringLiteral("ours")));
        QCOMPARE(await(ours.read(QStringLiteral("test.shared_key"))), std::nullopt);
        QCOMPARE(await(ours.read(QStringLiteral("test.shared_key_2"))), QStringLiteral("ours"));
        QCOMPARE(await(other.read(QStringLiteral("test.shared_key"))), QStringLiteral("not ours"));
        await(other.remove(QStringLiteral("test.shared_key")));
        await(ours.remove(QStringLiteral("test.shared_key_2")));
    }

    void storesReadsAndDeletes()
    {
        REQUIRE_PRIVATE_KEYRING();
        SecretServiceStore store;
        const QString key = QStringLiteral("test.round_trip");
        QCOMPARE(await(store.read(key)), std::nullopt);
        await(store.remove(key)); // deleting what is not there is no failure

        await(store.write(key, QStringLiteral("première valeur")));
        QCOMPARE(await(store.read(key)), QStringLiteral("première valeur"));
        await(store.write(key, QStringLiteral("second")));
        QCOMPARE(await(SecretServiceStore().read(key)), QStringLiteral("second"));
        await(store.remove(key));
        QCOMPARE(await(store.read(key)), std::nullopt);
    }

    void callsStartedTogetherRunInTheirOrder()
    {
        REQUIRE_PRIVATE_KEYRING();
        SecretServiceStore first;
        SecretServiceStore second;
        const QString key = QStringLiteral("test.order");
        auto write = first.write(key, QStringLiteral("v1"));
        auto overwrite = second.write(key, QStringLiteral("v2"));
        auto remove = first.remove(key);
        auto read = second.read(key);
        auto rewrite = first.write(key, QStringLiteral("v3"));
        await(std::move(write));
        await(std::move(overwrite));
        await(std::move(remove));
        QCOMPARE(await(std::move(read)), std::nullopt);
        await(std::move(rewrite));
        QCOMPARE(await(first.read(key)), QStringLiteral("v3"));
        await(first.remove(key));
    }

    // A returning member's token is read on the keychain's thread before the restoration asks
    // for it; what the item holds when it is asked for is what the read answers, whatever
    // happened to it in between.
    void readAheadAnswersTheItemAsItIsWhenAskedFor_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("nothing") << QString() << std::optional<QString>(QStringLiteral("stored"));
        QTest::newRow("written again") << QStringLiteral("write") << std::optional<QString>(QStringLiteral("newer"));
        QTest::newRow("removed") << QStringLiteral("remove") << std::optional<QString>();
        QTest::newRow("never stored") << QStringLiteral("absent") << std::optional<QString>();
    }
    void readAheadAnswersTheItemAsItIsWhenAskedFor()
    {
        REQUIRE_PRIVATE_KEYRING();
        QFETCH(QString, between);
        QFETCH(std::optional<QString>, expected);
        const QString key = QStringLiteral("test.read_ahead");
        SecretServiceStore earlier;
        if (between == QLatin1String("absent"))
            await(earlier.remove(key));
        else
            await(earlier.write(key, QStringLiteral("stored")));

        SecretServiceStore store;
        store.readAhead(key);
        if (between == QLatin1String("write"))
            await(store.write(key, QStringLiteral("newer")));
        else if (between == QLatin1String("remove"))
            await(store.remove(key));
        QCOMPARE(await(store.read(key)), expected);
        // Taken once: the next read asks the keyring again.
        await(earlier.write(key, QStringLiteral("later")));
        QCOMPARE(await(store.read(key)), QStringLiteral("later"));
        await(earlier.remove(key));
    }

    void deviceCredentialKeyLivesInTheKeyring()
    {
        REQUIRE_PRIVATE_KEYRING();
        QTemporaryDir data;
        SecretServiceStore keyring;
        {
            SecretBoxSealer sealer(keyring);
            FileDeviceCredentialStore file(sealer, data.filePath(QStringLiteral("Quenorlink/QuenorID")));
            DeviceAppTokenStore device(file);
            QVERIFY(await(device.ecrire(QStringLiteral("at-1"), QStringLiteral("app-token-1"))));
        }
        QVERIFY(await(keyring.read(QStringLiteral("vesk_v2.device_credential_key"))));
        // A later run: a new sealer finds the same key.
        SecretBoxSealer sealer(keyring);
        FileDeviceCredentialStore file(sealer, data.filePath(QStringLiteral("Quenorlink/QuenorID")));
        QCOMPARE(await(DeviceAppTokenStore(file).lire()),
            (DeviceAppToken{QStringLiteral("app-token-1"), QStringLiteral("at-1")}));

        SecureRefreshTokenStore refresh(keyring);
        await(refresh.ecrire(QStringLiteral("opaque-refresh")));
        QCOMPARE(await(refresh.lire()), QStringLiteral("opaque-refresh"));
        await(refresh.effacer());
        QCOMPARE(await(refresh.lire()), std::nullopt);
    }

    // The single-instance channel keeps its secret through the same store.
    void keepsTheInstanceChannelSecret()
    {
        REQUIRE_PRIVATE_KEYRING();
        SecretServiceStore keyring;
        const std::optional<InstanceChannelSecret> made = await(InstanceChannelSecret::load(keyring, true));
        QVERIFY(made);
        SecretServiceStore another;
        QCOMPARE(await(InstanceChannelSecret::load(another, false)), made);
        await(keyring.remove(InstanceChannelSecret::kStorageKey));
    }

    // Runs last among the keyring tests: the keyring stays locked (no prompt can unlock it here).
    // A locked keyring is a failure, never "nothing stored": sign-out would otherwise take a device
    // record it cannot read for an absent one and lose the only way to revoke it.
    void aLockedKeyringFailsReadsInsteadOfFindingNothing()
    {
        REQUIRE_PRIVATE_KEYRING();
        QTemporaryDir data;
        SecretServiceStore keyring;
        SecretBoxSealer sealer(keyring);
        FileDeviceCredentialStore file(sealer, data.path());
        DeviceAppTokenStore device(file, {});
        QVERIFY(await(device.ecrire(QStringLiteral("at-1"), QStringLiteral("app-token-1"))));
        await(keyring.write(QStringLiteral("test.locked"), QStringLiteral("v")));

        QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"));
        const QDBusReply<QDBusObjectPath> collection
            = service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
        QVERIFY2(collection.isValid() && collection.value().path() != QLatin1String("/"),
            qPrintable(collection.error().message()));
        const QDBusMessage locked
            = service.call(QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{collection.value()}));
        QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));

        QElapsedTimer clock;
        clock.start();
        QVERIFY(awaitFailure<StorageFailure>(SecretServiceStore().read(QStringLiteral("test.locked"))));
        // Nothing is read ahead of a locked keyring (its prompt may come only after the window):
        // the read fails as any other.
        SecretServiceStore readingAhead;
        readingAhead.readAhead(QStringLiteral("test.locked"));
        QVERIFY(awaitFailure<StorageFailure>(readingAhead.read(QStringLiteral("test.locked"))));
        // Nor is a removal that removed nothing a success.
        QVERIFY(awaitFailure<StorageFailure>(SecretServiceStore().remove(QStringLiteral("test.locked"))));
        // The device record: there, but not readable now.
        SecretBoxSealer later(keyring);
        FileDeviceCredentialStore laterFile(later, data.path());
        const DeviceAppTokenStore::Lecture lecture = await(DeviceAppTokenStore(laterFile, {}).consulter());
        QVERIFY(lecture.illisible);
        QVERIFY(!lecture.record);
        QVERIFY2(clock.elapsed() < 10000, "a locked keyring must fail, not wait for a prompt");
    }

    // Run by its own ctest entry with a bus address that leads nowhere.
    void failsAtOnceWithoutAKeyring()
    {
        if (qEnvironmentVariable("VESK_PRIVATE_KEYRING") == QLatin1String("1"))
            QSKIP("runs in tst_secret_service, with an unreachable session bus");
        VESK_REQUIRE_PREREQUISITE(qEnvironmentVariable("VESK_NO_KEYRING") == QLatin1String("1"),
            "runs only with an unreachable session bus (its ctest entry sets one)");
        SecretServiceStore store;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(awaitFailure<StorageFailure>(store.write(QStringLiteral("test.k"), QStringLiteral("v"))));
        QVERIFY(awaitFailure<StorageFailure>(store.read(QStringLiteral("test.k"))));
        QVERIFY(clock.elapsed() < 5000);
        // No store, no key: the device credential cannot be written, and says so.
        QTemporaryDir data;
        SecretBoxSealer sealer(store);
        FileDeviceCredentialStore file(sealer, data.path());
        QVERIFY(!await(DeviceAppTokenStore(file, {}).ecrire(QStringLiteral("at-1"), QStringLiteral("t"))));
    }
};

VESK_TEST_MAIN(TestSecretService)
#include "tst_secret_service.moc"
