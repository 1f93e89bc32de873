// The stand-in program that `scripts/run` starts: its sample data must let a newcomer sign in.
#include "await.h"
#include "core/api/api_client.h"
#include "core/auth/session.h"
#include "features/auth/data/auth_repository.h"
#include "features/common/data/directory_cache.h"
#include "features/common/data/directory_repository.h"
#include "test_main.h"

#include <QJsonArray>
#include <QProcess>

using namespace vesk;
using vesk::test::await;

class TestSampleService : public QObject {
    Q_OBJECT

private slots:
    void aNewcomerSignsInAndIsKnownToTheDirectory()
    {
        QProcess program;
        program.start(QStringLiteral(VESK_STANDIN_PROGRAM), {QStringLiteral("--port"), QStringLiteral("0")});
        QVERIFY(program.waitForStarted());
        QByteArray output;
        while (!output.contains('\n') && program.waitForReadyRead(5000))
            output += program.readAllStandardOutput();
        QVERIFY2(output.startsWith("listening "), output.constData());
        const QString origin = QString::fromLatin1(output.mid(10).trimmed());
        const AppConfig config(origin + QStringLiteral("/api/v1"));

        ApiClient anonymous(config);
        RemoteAuthRepository auth(anonymous);
        const AuthCredentials credentials
            = await(auth.login(QStringLiteral("ada@quenorvesk.test"), QStringLiteral("sample-password"), QString()));
        Session session;
        QVERIFY(session.openWith(credentials.accessToken, credentials.refreshToken));
        QCOMPARE(session.userId(), QStringLiteral("u-ada"));

        ApiClient identity(config, &session);
        RemoteDirectoryRepository directory(identity, [] { return false; });
        DirectoryCache cache(directory);
        const QHash<QString, Person> people = await(cache.ensure({QStringLiteral("u-ada"), QStringLiteral("u-lou")}));
        QCOMPARE(people.value(QStringLiteral("u-ada")).name, QStringLiteral("Ada Lovelace"));
        QCOMPARE(people.value(QStringLiteral("u-lou")).name, QStringLiteral("Lou Fontaine"));

        // The chat a newcomer opens is already lived in.
        ApiClient main(config, &session);
        const QList<QJsonObject> conversations = await(main.getJsonList(QStringLiteral("/channels")));
        QVERIFY(conversations.size() >= 30);
        const QJsonObject page = await(main.getJson(QStringLiteral("/channels/c-general/messages")));
        QVERIFY(page.value(QStringLiteral("messages")).toArray().size() >= 15);

        program.kill();
        program.waitForFinished();
    }
};

VESK_TEST_MAIN(TestSampleService)
#include "tst_sample_service.moc"
