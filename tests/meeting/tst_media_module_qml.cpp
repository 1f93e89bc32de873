// The program links no media code: the media module brings the engine, and with it the video
// item's QML module, when a meeting starts. Loaded the same way into a process that, like the
// program, links every area but the media ones, the video item must come from the module alone.
#include "core/platform/program_module.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

class TestMediaModuleQml : public QObject {
    Q_OBJECT

private slots:
    void videoItemLoadsFromTheModule()
    {
        // As the program's loader does at the module's first use.
        using Offer = void (*)();
        const auto offer = reinterpret_cast<Offer>(
            vesk::resolveProgramModuleEntry({QStringLiteral(VESK_MEDIA_MODULE_FILE)}, "vesk_offer_media_qml_types"));
        QVERIFY2(offer, "the media module did not load");
        offer();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Vesk/WebRtc/VideoView.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        const std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
    }
};

QTEST_MAIN(TestMediaModuleQml)
#include "tst_media_module_qml.moc"
