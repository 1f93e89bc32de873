#include "teams_screens_rig.h"
#include "test_main.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Prepares every engine of the run: the application fonts, the application signed in on the
// stand-in's sample teams, and any QML warning turned into a failure on the spot.
class QuickTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        vesk::test::prepareApplication();
        vesk::test::TeamsScreensRig::start();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
        connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                qFatal("QML warning: %s", qPrintable(error.toString()));
        });
    }

    void cleanupTestCase() { vesk::test::TeamsScreensRig::stop(); }
};

int main(int argc, char **argv)
{
    vesk::test::prepareTestProcess();
    QuickTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "vesk_teams_screens", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_teams_screens.moc"
