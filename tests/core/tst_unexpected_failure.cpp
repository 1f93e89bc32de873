// What a catch-all of a background task writes: the failure it did not expect, once per place.
#include "core/api/api_failure.h"
#include "core/async/unexpected_failure.h"
#include "test_main.h"

#include <QRegularExpression>
#include <stdexcept>

using namespace vesk;

namespace {

template<typename Failure>
void failAt(const char *place, Failure failure)
{
    try {
        throw failure;
    } catch (...) {
        logUnexpectedFailure(place);
    }
}

} // namespace

class TestUnexpectedFailure : public QObject {
    Q_OBJECT

private slots:
    void loggedOncePerPlaceWithItsWords()
    {
        QTest::ignoreMessage(QtWarningMsg,
            "unexpected failure in the first place: list index out of range (later ones there are not logged)");
        failAt("the first place", std::out_of_range("list index out of range"));
        // A place that keeps failing says nothing more, whatever the failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("in the first place")));
        failAt("the first place", std::runtime_error("again"));
        failAt("the first place", 42);

        // Another place has its own first time; a failure that is no std::exception is named so.
        QTest::ignoreMessage(QtWarningMsg,
            "unexpected failure in the second place: a failure of an unknown type (later ones there are not logged)");
        failAt("the second place", 42);
        // The project's failures are described as the logs describe them anywhere else.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^unexpected failure in the third place: .+ \\(later ones there are not "
                                              "logged\\)$")));
        failAt("the third place", ApiFailure(ApiFailureKind::network));
    }
};

VESK_TEST_MAIN(TestUnexpectedFailure)
#include "tst_unexpected_failure.moc"
