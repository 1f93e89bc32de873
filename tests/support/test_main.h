#pragma once

#include "prerequisites.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTest>

class QQmlEngine;
class QQuickItem;

namespace vesk::test {

// Prepares the process for a test run: offscreen platform, Basic controls style, the
// application fonts, and a message handler that records every QML warning.
void prepareTestProcess();

// Registers the application fonts once the application object exists.
void prepareApplication();

// QML warnings recorded since the process started (the handler keeps them all).
QStringList recordedQmlWarnings();

// Makes `engine` fail the running test function at the first warning it reports.
void failOnQmlWarnings(QQmlEngine *engine);

// The process's exit code for `failures`: the skip code when nothing failed but a peer was
// missing, and never the skip code when something failed.
int exitCode(int failures);

// Runs one QtTest class; the run fails when any QML warning was printed during it.
template<typename TestClass, typename Application = QGuiApplication>
int run(int argc, char *argv[])
{
    prepareTestProcess();
    Application app(argc, argv);
    prepareApplication();
    TestClass test;
    const int failures = QTest::qExec(&test, argc, argv);
    const QStringList warnings = recordedQmlWarnings();
    if (!warnings.isEmpty()) {
        qInfo("FAIL: %lld QML warning(s) during the run:", qlonglong(warnings.size()));
        for (const QString &warning : warnings)
            qInfo("  %s", qPrintable(warning));
        return exitCode(failures + 1);
    }
    return exitCode(failures);
}

// Finds an item by objectName in the visual tree under `root` (delegates of views are visual
// children only, so QObject::findChild misses them).
QQuickItem *findItem(QQuickItem *root, const QString &objectName);

// Folder for files a test leaves behind for people to look at (screenshots, catalogues).
QString outputDir(const QString &subfolder);

} // namespace vesk::test

#define VESK_TEST_MAIN(TestClass)                                                                                      \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        return vesk::test::run<TestClass>(argc, argv);                                                                 \
    }
