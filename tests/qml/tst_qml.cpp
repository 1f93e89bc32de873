#include "example_scope.h"
#include "test_main.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Prepares every engine of the run: the application fonts, the containers QML borrows, and any
// QML warning turned into a failure on the spot (after the test functions would be too late).
class QuickTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        vesk::test::prepareApplication();
        vesk::examples::ExampleScope::install(&m_examples);
        m_examples.repository.notes = {{QStringLiteral("1"), QStringLiteral("first"), false}};
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
        connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                qFatal("QML warning: %s", qPrintable(error.toString()));
        });
    }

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
