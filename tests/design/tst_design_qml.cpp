#include "test_main.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Prepares every engine of the run: the application fonts, and any QML warning turned into a
// failure on the spot.
class DesignQuickTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { vesk::test::prepareApplication(); }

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
