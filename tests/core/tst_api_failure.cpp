/*
 * Checks how an ApiFailure is built from an HttpFailure: the kind, status, message and code from
 * the failure type, status and JSON body, then the retry delay and the request id from the
 * headers. Each data function fills a table, and the test of the same name without the suffix runs
 * once per row and fetches the columns by name. For the envelope rows, the raw body bytes first
 * pass through a helper that turns them into a JSON value. The last test builds failures by hand
 * and pins their printed form.
 */
#include "core/api/api_failure.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vesk;

// The table stores the enum columns through Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(HttpFailure::Type)
Q_DECLARE_METATYPE(ApiFailureKind)

namespace {

// An object or array keeps its structure. Text that parses as neither is kept whole as a JSON
// string, so "Service down" still reaches the conversion as a body.
QJsonValue jsonOf(const QByteArray &text)
{
    // Without this exit an empty body would fall through to the last line and become an empty
    // string instead of a null value.
    if (text.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QString::fromUtf8(text);
}

} // namespace

class TestApiFailure : public QObject {
    Q_OBJECT

private slots:
    void readsTheFailureEnvelope_data()
    {
        QTest::addColumn<HttpFailure::Type>("type");
        QTest::addColumn<int>("status"); // 0: no response
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ApiFailureKind>("kind");
        QTest::addColumn<QString>("message"); // empty: absent
        QTest::addColumn<QString>("code"); // empty: absent

        using T = HttpFailure::Type;
        using K = ApiFailureKind;
        // A 403 counts as unauthorized, the same kind as 401 below. The snake_case value of
        // "error" is read as the code, while the text comes from "message".
        QTest::newRow("policy denied 403")
            << T::badResponse << 403 << QByteArray(R"({"error":"access_policy_denied","message":"Blocked by policy"})")
            << K::unauthorized << "Blocked by policy"
            << "access_policy_denied";
        // With no top-level fields, both code and message come from the entry inside "errors".
        QTest::newRow("422 errors list") << T::badResponse << 422
                                         << QByteArray(
                                                R"({"errors":[{"code":"name_taken","message":"Name is taken"}]})")
                                         << K::business << "Name is taken"
                                         << "name_taken";
        // "error" may also be an object. Its "detail" then supplies the message, and no code
        // results.
        QTest::newRow("error object with detail")
            << T::badResponse << 400 << QByteArray(R"({"error":{"detail":"Bad field"}})") << K::business << "Bad field"
            << "";
        // A sentence in "error" is neither a code nor a message, so both stay absent.
        QTest::newRow("error as a sentence")
            << T::badResponse << 400 << QByteArray(R"({"error":"Something Broke here"})") << K::business << ""
            << "";
        // Unlike "access_policy_denied", this value has no underscore, and it must not be reported
        // as a code.
        QTest::newRow("single word is not a code")
            << T::badResponse << 400 << QByteArray(R"({"error":"invalid"})") << K::business << ""
            << "";
        // Two spaces count as blank, so the search goes on to "detail" instead of stopping at a
        // message nobody can read.
        QTest::newRow("blank message falls to detail")
            << T::badResponse << 400 << QByteArray(R"({"message":"  ","detail":"Use a shorter name"})") << K::business
            << "Use a shorter name"
            << "";
        // "clientMessage" outranks "message", and its outer spaces survive: the result is " Hi ",
        // not "Hi".
        QTest::newRow("client message first, untrimmed")
            << T::badResponse << 409 << QByteArray(R"({"clientMessage":" Hi ","message":"x"})") << K::business << " Hi "
            << "";
        // Both values look like codes, so this row fixes the order: "meta.errorCode" comes before
        // "error".
        QTest::newRow("meta error code wins")
            << T::badResponse << 400 << QByteArray(R"({"meta":{"errorCode":"quota_exceeded"},"error":"other_code"})")
            << K::business << ""
            << "quota_exceeded";
        QTest::newRow("401") << T::badResponse << 401 << QByteArray() << K::unauthorized << ""
                             << "";
        QTest::newRow("404") << T::badResponse << 404 << QByteArray() << K::notFound << ""
                             << "";
        QTest::newRow("429") << T::badResponse << 429 << QByteArray() << K::rateLimited << ""
                             << "";
        // A redirect that arrives as a bad response is malformed, not business, although its
        // status is below 400.
        QTest::newRow("3xx") << T::badResponse << 302 << QByteArray() << K::malformed << ""
                             << "";
        // A plain-text body is not passed on as the message; only the status decides the outcome.
        QTest::newRow("503") << T::badResponse << 503 << QByteArray("Service down") << K::server << ""
                             << "";
        // The failure type outranks the status: 500 is present and still reported, yet the kind is
        // timeout.
        QTest::newRow("receive time-out with status") << T::receiveTimeout << 500 << QByteArray() << K::timeout << ""
                                                      << "";
        QTest::newRow("connect time-out") << T::connectTimeout << 0 << QByteArray() << K::timeout << ""
                                          << "";
        QTest::newRow("send time-out") << T::sendTimeout << 0 << QByteArray() << K::timeout << ""
                                       << "";
        QTest::newRow("refused") << T::connectionError << 0 << QByteArray() << K::network << ""
                                 << "";
        QTest::newRow("cancelled") << T::cancelled << 0 << QByteArray() << K::network << ""
                                   << "";
    }

    void readsTheFailureEnvelope()
    {
        QFETCH(HttpFailure::Type, type);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(ApiFailureKind, kind);
        QFETCH(QString, message);
        QFETCH(QString, code);

        HttpFailure failure;
        failure.type = type;
        // Zero is the table's mark for no response. The status is then left unset, and the result
        // must hold nullopt, not 0.
        if (status)
            failure.statusCode = status;
        failure.body = jsonOf(body);
        const ApiFailure result = ApiFailure::fromHttpFailure(failure);

        QCOMPARE(result.kind(), kind);
        QCOMPARE(result.statusCode(), status ? std::optional<int>(status) : std::nullopt);
        // value_or makes an absent message and an empty one look alike, so the next check on
        // has_value is needed to tell them apart. The code gets the same pair.
        QCOMPARE(result.message().value_or(QString()), message);
        QCOMPARE(result.message().has_value(), !message.isEmpty());
        QCOMPARE(result.code().value_or(QString()), code);
        QCOMPARE(result.code().has_value(), !code.isEmpty());
    }

    void readsRetryAfter_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<qint64>("seconds"); // -1: no delay
        QTest::newRow("seconds") << QByteArray("7") << qint64(7);
        QTest::newRow("spaces") << QByteArray(" 12 ") << qint64(12);
        // Zero is a real delay and must be present, which is why the table marks absence with -1.
        QTest::newRow("zero") << QByteArray("0") << qint64(0);
        // Only whole seconds are expected to give a delay; the date form yields none.
        QTest::newRow("http date") << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << qint64(-1);
        QTest::newRow("fraction") << QByteArray("1.5") << qint64(-1);
        QTest::newRow("negative") << QByteArray("-3") << qint64(-1);
        QTest::newRow("garbage") << QByteArray("soon") << qint64(-1);
        QTest::newRow("empty") << QByteArray("") << qint64(-1);
        // Twenty digits exceed even a 64-bit integer, so a plain conversion would fail or wrap.
        // The expected delay is the largest int, 2147483647 on platforms with a 32-bit int.
        QTest::newRow("twenty digits are capped, not wrapped")
            << QByteArray("99999999999999999999") << qint64(std::numeric_limits<int>::max());
    }

    void readsRetryAfter()
    {
        QFETCH(QByteArray, header);
        QFETCH(qint64, seconds);
        HttpFailure failure;
        failure.type = HttpFailure::Type::badResponse;
        failure.statusCode = 429;
        failure.headers.insert("retry-after", header);
        const ApiFailure result = ApiFailure::fromHttpFailure(failure);
        // A failed QCOMPARE leaves the function, so the dereference below is reached only when a
        // delay was both expected and found.
        QCOMPARE(result.retryAfter().has_value(), seconds >= 0);
        if (seconds >= 0)
            QCOMPARE(qint64(result.retryAfter()->count()), seconds);
    }

    // The id passed by the caller takes precedence over the response header, which serves only
    // when none is passed.
    void sentRequestIdWinsOverTheEcho()
    {
        HttpFailure failure;
        failure.type = HttpFailure::Type::badResponse;
        failure.statusCode = 500;
        failure.headers.insert("x-request-id", "echoed");
        QCOMPARE(ApiFailure::fromHttpFailure(failure, QStringLiteral("sent")).requestId(), QStringLiteral("sent"));
        QCOMPARE(ApiFailure::fromHttpFailure(failure).requestId(), QStringLiteral("echoed"));
    }

    void describesItself()
    {
        ApiFailure failure(ApiFailureKind::business);
        // The result of the chain is dropped and the same object is printed afterwards, so the
        // setters must change it in place.
        failure.withStatusCode(422)
            .withCode(QStringLiteral("name_taken"))
            .withMessage(QStringLiteral("Taken"))
            .withRequestId(QStringLiteral("abc"));
        QCOMPARE(failure.toString(), QStringLiteral(R"(ApiFailure(business, 422, name_taken, "Taken", req=abc))"));
        // Parts that were never set leave no gap or placeholder: only the kind remains between the
        // parentheses.
        QCOMPARE(ApiFailure(ApiFailureKind::timeout).toString(), QStringLiteral("ApiFailure(timeout)"));
        QCOMPARE(QByteArray(ApiFailure(ApiFailureKind::network).what()), QByteArray("ApiFailure(network)"));
    }
};

VESK_TEST_MAIN(TestApiFailure)
#include "tst_api_failure.moc"
