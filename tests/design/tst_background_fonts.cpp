// The faces registered on a thread of their own while a window is made and shown, as the
// client's start does: once the registration is finished, text made in that window is set in the
// text family (the system's own copy when installed whole, else the bundled one) and the icon
// faces are found.
#include "test_main.h"

#include "design/fonts/application_fonts.h"
#include "prerequisites.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

template<typename T>
std::unique_ptr<T> make(QQmlEngine &engine, const QByteArray &qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<T> made(qobject_cast<T *>(component.create()));
    if (!made)
        qWarning("%s", qPrintable(component.errorString()));
    return made;
}

} // namespace

class TestBackgroundFonts : public QObject {
    Q_OBJECT

private slots:
    void textMadeOnceFinishedIsSetInTheBundledFamily()
    {
        BackgroundFontRegistration registration;
        QQmlEngine engine;
        test::failOnQmlWarnings(&engine);
        const auto window
            = make<QQuickWindow>(engine, "import QtQuick\nWindow { width: 200; height: 80; visible: true }");
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QCOMPARE(registration.finish(), QStringList());
        QCOMPARE(registration.finish(), QStringList());
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), QLatin1String(kTextFamily));
        const QStringList families = QFontDatabase::families();
        QVERIFY(families.contains(QLatin1String(kIconRegularFamily)));
        QVERIFY(families.contains(QLatin1String(kIconFilledFamily)));

        const auto text = make<QQuickItem>(engine, "import QtQuick\nText { text: \"Ag\" }");
        QVERIFY(text);
        text->setParentItem(window->contentItem());
        QCOMPARE(QFontInfo(text->property("font").value<QFont>()).family(), QLatin1String(kTextFamily));
        QVERIFY(text->implicitWidth() > 0);
    }

    // The system's Inter, installed whole by the set-up, is used as it is: the bundle adds only
    // the icon faces. Runs after the first registration, which already happened on its thread.
    void systemTextFamilyIsUsedWhenInstalled()
    {
        VESK_REQUIRE_PREREQUISITE(
            QFile::exists(u"/usr/share/fonts/opentype/inter/Inter-SemiBold.otf"_s), "the system's Inter (fonts-inter)");
        QStringList added;
        for (int id = 0; id < 64; ++id)
            added << QFontDatabase::applicationFontFamilies(id);
        QVERIFY(added.contains(QLatin1String(kIconRegularFamily)));
        QVERIFY(added.contains(QLatin1String(kIconFilledFamily)));
        QVERIFY2(!added.contains(QLatin1String(kTextFamily)), qPrintable(added.join(u", "_s)));
        QVERIFY(QFontDatabase::families().contains(QLatin1String(kTextFamily)));
    }

    // The registering thread writes into the registration: leaving before finishing waits for it.
    void leavingUnfinishedWaitsForTheThread()
    {
        {
            BackgroundFontRegistration registration;
        }
        QVERIFY(QFontDatabase::families().contains(QLatin1String(kTextFamily)));
    }
};

// Without the test harness's own font registration: this test registers them itself.
int main(int argc, char *argv[])
{
    vesk::test::prepareTestProcess();
    QGuiApplication app(argc, argv);
    TestBackgroundFonts test;
    const int failures = QTest::qExec(&test, argc, argv);
    const int warnings = int(vesk::test::recordedQmlWarnings().size());
    return vesk::test::exitCode(failures + warnings);
}
#include "tst_background_fonts.moc"
