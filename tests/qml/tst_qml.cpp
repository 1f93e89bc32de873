#include "example_scope.h"
#include "sign_in_rig.h"
#include "test_main.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Prepares every engine of the run: the application fonts, the containers QML borrows (the
// examples' scope, and the application against the stand-in for the sign-in page), and any QML
// warning turned into a failure on the spot (after the test functions would be too late).
class QuickTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        vesk::test::prepareApplication();
        vesk::examples::ExampleScope::install(&m_examples);
        m_examples.repository.notes = {{QStringLiteral("1"), QStringLiteral("first"), false}};
        vesk::test::SignInRig::start();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
        connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                qFatal("QML warning: %s", qPrintable(error.toString()));
        });
    }

    // Before the application object goes: the rig holds sockets and the container.
    void cleanupTestCase() { vesk::test::SignInRig::stop(); }

private:
    vesk::examples::ExampleScope m_examples{nullptr};
};

int main(int argc, char **argv)
{
    vesk::test::prepareTestProcess();
    QuickTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "vesk_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_qml.moc"
