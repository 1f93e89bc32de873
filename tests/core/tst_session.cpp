/*
 * Covers a login from token text to closing: claims are packed into a token, AccessToken::parse()
 * reads them back, and a Session holds the result and decides whether it can go on. The Session
 * tells the outside in two ways, which are tested apart: callbacks receive new token values, and
 * the changed signal reports a shift in what the session can do. SessionCloseDeferral then holds
 * back a requested close while meetings are running, so calls that enter and leave must be paired
 * for the close to run.
 */
#include "await.h"
#include "core/auth/access_token.h"
#include "core/auth/session.h"
#include "core/auth/session_close_deferral.h"
#include "test_main.h"
#include "tokens.h"

#include <QSignalSpy>

using namespace vesk;
using vesk::test::makeToken;
using vesk::test::memberToken;

class TestSession : public QObject {
    Q_OBJECT

private slots:
    void parsesAccessTokens_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("guest");

        const auto token = [](const QJsonObject &claims) { return makeToken(claims); };
        // A sub of spaces counts as missing, so the user is taken from user_id.
        QTest::newRow("user_id under a blank sub")
            << token({{"sub", "  "}, {"user_id", "u2"}}) << true << "u2" << false;
        QTest::newRow("no user key") << token({{"name", "Ada"}}) << false << "" << false;
        QTest::newRow("guest scope") << token({{"sub", "g"}, {"scope", "guest"}}) << true << "g" << true;
        // The scope has to be exactly guest. Being one word among several does not make the user a
        // guest.
        QTest::newRow("guest among scopes") << token({{"sub", "g"}, {"scope", "guest read"}}) << true << "g" << false;
        QTest::newRow("guest issuer") << token({{"uid", "g"}, {"iss", "quenordrive-vesk-guest"}}) << true << "g"
                                      << true;
        // An expiry too large for a date makes the whole token unreadable, rather than one that
        // has no expiry.
        QTest::newRow("exp beyond dates") << token({{"sub", "u"}, {"exp", 1e20}}) << false << "" << false;
        // Parsing reads the payload and does not judge the signature, so trailing characters
        // there, or no third part at all as in the next row, leave the token readable.
        QTest::newRow("garbage signature") << token({{"sub", "u"}}) + QStringLiteral("!!") << true << "u" << false;
        QTest::newRow("two parts") << token({{"sub", "u"}}).section(QLatin1Char('.'), 0, 1) << true << "u" << false;
        QTest::newRow("one part") << QStringLiteral("justonepart") << false << "" << false;
        QTest::newRow("empty") << QString() << false << "" << false;
        QTest::newRow("payload not json") << QStringLiteral("a.bm90IGpzb24.c") << false << "" << false;
        QTest::newRow("payload not base64") << QStringLiteral("a.%%%.c") << false << "" << false;
    }

    void parsesAccessTokens()
    {
        QFETCH(QString, raw);
        QFETCH(bool, readable);
        QFETCH(QString, userId);
        QFETCH(bool, guest);
        const std::optional<AccessToken> token = AccessToken::parse(raw);
        QCOMPARE(token.has_value(), readable);
        // Unreadable rows end here, so their userId and guest columns are placeholders that are
        // not compared.
        if (!token)
            return;
        QCOMPARE(token->userId, userId);
        QCOMPARE(token->isGuest, guest);
        QCOMPARE(token->raw, raw);
    }

    void expiryCountsWholeSeconds()
    {
        // The fraction is cut off, not rounded: 1800000000.9 becomes 1800000000. The token counts
        // as expired from that very second, and one second earlier it does not.
        const auto token = AccessToken::parse(makeToken({{"sub", "u"}, {"exp", 1800000000.9}}));
        QVERIFY(token && token->expiresAt);
        QCOMPARE(token->expiresAt->toSecsSinceEpoch(), 1800000000);
        QVERIFY(!token->isExpiredAt(QDateTime::fromSecsSinceEpoch(1799999999)));
        QVERIFY(token->isExpiredAt(QDateTime::fromSecsSinceEpoch(1800000000)));
        QVERIFY(!AccessToken::parse(makeToken({{"sub", "u"}}))->isExpired());
    }

    void notifiesOnlyWhenResumabilityOrDenialChanges()
    {
        QList<std::optional<QString>> accessCalls, refreshCalls;
        // The callback for the refresh token comes first and the one for the access token second.
        // Swapping them would still compile, as both take the same kind of value.
        Session session(
            [&](const auto &value) { refreshCalls << value; }, [&](const auto &value) { accessCalls << value; });
        QSignalSpy changes(&session, &Session::changed);
        const QString first = memberToken(QStringLiteral("u1"));

        QVERIFY(!session.open(QStringLiteral("not a token")));
        QCOMPARE(changes.count(), 0);

        QVERIFY(session.openWith(first, QStringLiteral("r1")));
        QVERIFY(session.isOpen());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(accessCalls, (QList<std::optional<QString>>{first}));
        QCOMPARE(refreshCalls, (QList<std::optional<QString>>{QStringLiteral("r1")}));

        // The same token again: no callback, nobody told.
        QVERIFY(session.open(first));
        QCOMPARE(accessCalls.size(), 1);
        QCOMPARE(changes.count(), 1);

        // An empty refresh token keeps the one held.
        const QString second = memberToken(QStringLiteral("u1"), 7200);
        QVERIFY(session.openWith(second, QString()));
        QCOMPARE(session.refreshToken(), QStringLiteral("r1"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(accessCalls.size(), 2);

        session.signalerRefusPolitique(QStringLiteral("mfa_enrollment_required"));
        QCOMPARE(changes.count(), 2);
        // Reporting the same denial twice tells listeners once; only a different state is news.
        session.signalerRefusPolitique(QStringLiteral("mfa_enrollment_required"));
        QCOMPARE(changes.count(), 2);
        QVERIFY(session.open(first)); // a successful open clears the denial
        QVERIFY(!session.refusPolitique());
        QCOMPARE(changes.count(), 3);

        // Closing passes an empty value to both callbacks, so whoever stores the tokens learns
        // that they are to be dropped.
        session.close();
        QVERIFY(!session.peutReprendre());
        QCOMPARE(changes.count(), 4);
        QCOMPARE(accessCalls.last(), std::nullopt);
        QCOMPARE(refreshCalls.last(), std::nullopt);
    }

    void closingWithOnlyADenialClearsItSilently()
    {
        Session session;
        session.signalerRefusPolitique(QStringLiteral("access_policy_denied"));
        // The spy starts after the denial was reported, so that signal is not counted and any
        // count would come from close() itself.
        QSignalSpy changes(&session, &Session::changed);
        session.close();
        QVERIFY(!session.refusPolitique());
        QCOMPARE(changes.count(), 0);
    }

    void expiredTokenWithRefreshTokenIsResumable()
    {
        int persisted = 0;
        Session session([&](const auto &) { ++persisted; });
        // The negative lifetime makes a token that has already expired. open() still accepts it
        // and keeps it, but the session is neither open nor resumable until a refresh token is
        // there.
        QVERIFY(session.open(memberToken(QStringLiteral("u"), -10)));
        QVERIFY(!session.isOpen());
        QVERIFY(!session.peutReprendre());
        QCOMPARE(session.accessToken(), session.token()->raw); // still handed to requests
        // The adopted token comes from storage, so the callback is not run for it; persisted stays
        // 0.
        session.adopterRenouvellement(QStringLiteral("stored"));
        QVERIFY(session.peutReprendre());
        QCOMPARE(persisted, 0);
    }

    void deferralRunsOnlyTheLastCloseWhenTheLastMeetingEnds()
    {
        SessionCloseDeferral deferral;
        QStringList ran;
        const auto action = [&](const QString &name) {
            return [&ran, name]() -> QCoro::Task<> {
                ran << name;
                co_return;
            };
        };
        // No meeting has been entered yet, so the action runs at once instead of being held.
        vesk::test::await(deferral.demander(action(QStringLiteral("now"))));
        QCOMPARE(ran, QStringList{QStringLiteral("now")});

        deferral.entrer();
        deferral.entrer();
        vesk::test::await(deferral.demander(action(QStringLiteral("first"))));
        // The second request replaces the first, which is dropped for good: "first" does not
        // appear in the final list.
        vesk::test::await(deferral.demander(action(QStringLiteral("second"))));
        QVERIFY(deferral.pending());
        // One of the two meetings is still running after this call, so the held close must wait.
        // The next call brings the count to 0 and runs it.
        vesk::test::await(deferral.sortir());
        QCOMPARE(ran.size(), 1);
        vesk::test::await(deferral.sortir());
        QCOMPARE(ran, (QStringList{QStringLiteral("now"), QStringLiteral("second")}));
        // Leaving once more than was entered keeps the count at 0 and does not run the action
        // again. A negative count would upset the next meeting's pairing.
        vesk::test::await(deferral.sortir());
        QCOMPARE(ran.size(), 2);
        QCOMPARE(deferral.count(), 0);
    }
};

VESK_TEST_MAIN(TestSession)
#include "tst_session.moc"
