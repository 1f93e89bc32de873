/*
 * Reads brand pictures through the bundled image provider and checks the sizes, pixels and null
 * results it gives back. The plugin check comes first because the process map it searches covers
 * the whole process, and Qt Test runs slots in declaration order. The other tests take their rows
 * from a data slot and make their own provider.
 */
#include "test_main.h"

#include "design/images/bundled_images.h"

#include <QFile>
#include <QImage>
#include <QTest>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

// Whether any image format plugin is mapped into this process.
bool imagePluginLoaded()
{
    // Linux lists mapped files here with their paths, so a loaded plugin shows by its folder. An
    // unopenable map counts as no plugin.
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestBundledImages : public QObject {
    Q_OBJECT

private slots:
    // First, while this process has read no other picture.
    void readsWithoutImagePlugins()
    {
        QVERIFY(!imagePluginLoaded());
        BundledImageProvider provider;
        QSize size;
        const QImage image = provider.requestImage(u"brand/quenorvesk.png"_s, &size, QSize(48, 48));
        QCOMPARE(image.size(), QSize(48, 48));
        // The out parameter carries the stored picture's size, not the scaled one.
        QCOMPARE(size, QSize(256, 256));
        QVERIFY(!imagePluginLoaded());
    }

    void scalesToTheRequestedSize_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("none") << QSize() << QSize(256, 256);
        QTest::newRow("both sides") << QSize(56, 56) << QSize(56, 56);
        // A side of zero or less follows from the other: 32 wide gives 32 high, the source being
        // square.
        QTest::newRow("width only") << QSize(32, 0) << QSize(32, 32);
        QTest::newRow("height only") << QSize(-1, 20) << QSize(20, 20);
        // The smaller ratio wins: 16/256 against 64/256 gives 16 by 16.
        QTest::newRow("kept in proportion") << QSize(64, 16) << QSize(16, 16);
    }

    void scalesToTheRequestedSize()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        BundledImageProvider provider;
        QCOMPARE(provider.requestImage(u"brand/quenorvesk.png"_s, nullptr, requested).size(), expected);
    }

    // The sized copies the screens show are the drawn image read at their size, pixel for pixel:
    // a drawing changed without writing them again (scripts/make-brand-sizes) fails here.
    void sizedBrandCopiesMatchTheDrawnImage_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("header") << 56;
        QTest::newRow("sign-in title bar") << 48;
        QTest::newRow("sign-in card") << 96;
    }

    void sizedBrandCopiesMatchTheDrawnImage()
    {
        QFETCH(int, side);
        BundledImageProvider provider;
        QSize size;
        const QImage copy = provider.requestImage(u"brand/quenorvesk-%1.png"_s.arg(side), &size, QSize(side, side));
        // The reported size equals the requested one, so this copy is stored at that size and
        // needs no scaling.
        QCOMPARE(size, QSize(side, side));
        QCOMPARE(copy, provider.requestImage(u"brand/quenorvesk.png"_s, nullptr, QSize(side, side)));
    }

    void readsNothingOutsideTheAssets_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing") << u"brand/none.png"_s;
        QTest::newRow("parent folder") << u"../qt/qml/Vesk/Design/qmldir"_s;
        QTest::newRow("parent inside") << u"brand/../../x.png"_s;
    }

    void readsNothingOutsideTheAssets()
    {
        QFETCH(QString, id);
        BundledImageProvider provider;
        QSize size(1, 1);
        QVERIFY(provider.requestImage(id, &size, QSize(16, 16)).isNull());
    }
};

VESK_TEST_MAIN(TestBundledImages)
#include "tst_bundled_images.moc"
