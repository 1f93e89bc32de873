/*
 * Prepares a process for QtTest runs of Qt Quick code and makes the QML warnings of a run
 * countable. prepareTestProcess has to come before the application object, because the platform
 * plugin is chosen when that object is built; prepareApplication follows it. The message handler
 * adds each QML warning to a list shared under a mutex, and recordedQmlWarnings copies that list
 * so the runner can add a failure before exitCode maps the count to the process's result.
 */
#include "test_main.h"

#include "design/fonts/application_fonts.h"

#include <QDir>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QRegularExpression>

namespace vesk::test {

namespace {

// Qt calls the message handler on the thread that logs, so the list needs a lock.
QMutex warningsMutex;
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return false;
    const QLatin1String category(context.category ? context.category : "");
    if (category == QLatin1String("qml") || category == QLatin1String("js")
        || category.startsWith(QLatin1String("qt.qml")))
        return true;
    // Catches warnings of other categories that name a place such as "Main.qml:12".
    static const QRegularExpression qmlLocation(QStringLiteral(R"(\.qml:\d+)"));
    return qmlLocation.match(message).hasMatch()
        || (context.file && QLatin1String(context.file).endsWith(QLatin1String(".qml")));
}

void recordingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isQmlWarning(type, context, message)) {
        // Held for the append alone: the previous handler runs unlocked and may log again without
        // a deadlock.
        QMutexLocker lock(&warningsMutex);
        warnings << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void prepareTestProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    previousHandler = qInstallMessageHandler(recordingHandler);
}

void prepareApplication()
{
    const QStringList failed = vesk::registerApplicationFonts();
    if (!failed.isEmpty())
        qFatal("application fonts failed to load: %s", qPrintable(failed.join(QLatin1Char(' '))));
}

int exitCode(int failures)
{
    if (failures == 0 && missedPrerequisite()) {
        qInfo("SKIP: a peer this test needs is missing (see above); VESK_REQUIRE_PEERS=1 makes that a failure");
        return kSkippedExitCode;
    }
    // A failure count that happens to equal the skip code is raised by one, or a failed run would
    // pass for a skipped one.
    return failures == kSkippedExitCode ? failures + 1 : failures;
}

QStringList recordedQmlWarnings()
{
    QMutexLocker lock(&warningsMutex);
    return warnings;
}

void failOnQmlWarnings(QQmlEngine *engine)
{
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            QTest::qFail(qPrintable(error.toString()), __FILE__, __LINE__);
    });
}

QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    // Depth first, so with duplicate names the first match in child order wins.
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

QString outputDir(const QString &subfolder)
{
    QString root = qEnvironmentVariable("VESK_TEST_OUTPUT_DIR");
    if (root.isEmpty())
        root = QDir::currentPath() + QStringLiteral("/test-output");
    const QString path = root + QLatin1Char('/') + subfolder;
    QDir().mkpath(path);
    return path;
}

} // namespace vesk::test
