#include "design_testkit.h"
#include "test_main.h"

#include <QStyleHints>

#include <QQmlEngine>
#include <QtQuickTest>

// Prepares every engine of the run: the application fonts, and any QML warning turned into a
// failure on the spot.
class DesignQuickTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        vesk::test::prepareApplication();
        // Long presses in a tenth of the usual time keep the run short.
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(120);
        vesk::test::useLanguage(false);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
        connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                qFatal("QML warning: %s", qPrintable(error.toString()));
        });
    }
};

int main(int argc, char **argv)
{
    vesk::test::prepareTestProcess();
    DesignQuickTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "vesk_design_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_design_qml.moc"
