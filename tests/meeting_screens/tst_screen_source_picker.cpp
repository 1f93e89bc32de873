// The screen source picker's state over a scripted capturer: the list split into screens and
// windows, failures, newer pictures, overlapping loads and returns to the foreground.
#include "core/async/completion.h"
#include "features/meeting/presentation/screen_source_picker.h"
#include "features/meeting/presentation/screen_source_picture.h"
#include "l10n/locale_choice.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::meeting;
using namespace Qt::StringLiterals;

namespace {

using Listing = std::optional<QList<ScreenSource>>;

// Each listing waits until the test answers it.
class ScriptedCapturer final : public ScreenSourceCapturer {
public:
    QList<std::shared_ptr<Completion<Listing>>> loads;
    QList<QSize> sizes;
    int updates = 0;
    bool updateAnswer = true;

    bool lists = true;
    bool listsSources() const override { return lists; }
    QCoro::Task<Listing> sources(QSize thumbnailSize) override
    {
        sizes << thumbnailSize;
        auto answer = std::make_shared<Completion<Listing>>();
        loads << answer;
        const std::optional<Listing> given = co_await answer->wait();
        co_return given.value_or(std::nullopt);
    }
    QCoro::Task<bool> update() override
    {
        ++updates;
        co_return updateAnswer;
    }
    void answer(qsizetype load, Listing listing) { loads.at(load)->complete(std::move(listing)); }
    void change(const QString &id, const QImage &picture)
    {
        emit thumbnailChanged(ScreenSource{id, {}, false, picture});
    }
};

QImage filled(Qt::GlobalColor colour)
{
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

const QList<ScreenSource> desktop{
    {u"screen:0"_s, u"Built-in display"_s, true, filled(Qt::blue)},
    {u"window:17"_s, u"Notes"_s, false, QImage()},
    {u"window:9"_s, u"Terminal"_s, false, filled(Qt::green)},
};

QStringList idsOf(const ScreenSourceTileModel *model)
{
    QStringList ids;
    for (const ScreenSourceTile &tile : model->rows())
        ids << tile.id;
    return ids;
}

QImage pictureOf(const ScreenSourceTileModel *model, const QString &id)
{
    for (const ScreenSourceTile &tile : model->rows())
        if (tile.id == id)
            return tile.picture;
    return {};
}

} // namespace

class TestScreenSourcePicker : public QObject {
    Q_OBJECT

    ScriptedCapturer *m_capturer = nullptr;

    std::unique_ptr<ScreenSourcePicker> open()
    {
        auto picker = std::make_unique<ScreenSourcePicker>();
        picker->setRefreshInterval(std::chrono::milliseconds(0));
        picker->componentComplete();
        return picker;
    }

private slots:
    void init()
    {
        ScreenSourcePicker::setCapturerMaker([this] {
            auto capturer = std::make_unique<ScriptedCapturer>();
            m_capturer = capturer.get();
            return capturer;
        });
    }
    void cleanupTestCase() { ScreenSourcePicker::setCapturerMaker(nullptr); }

    // Screens and windows in the capturer's order, asked with 640 x 360 pictures, updated once.
    void listsScreensAndWindows()
    {
        const std::unique_ptr<ScreenSourcePicker> picker = open();
        QAbstractItemModelTester screensTester(picker->screens());
        QAbstractItemModelTester windowsTester(picker->windows());
        QVERIFY(picker->loading());
        QCOMPARE(m_capturer->sizes, QList<QSize>{QSize(640, 360)});
        m_capturer->answer(0, desktop);
        QTRY_VERIFY(!picker->loading());
        QVERIFY(!picker->failed() && !picker->empty());
        QCOMPARE(idsOf(picker->screens()), QStringList{u"screen:0"_s});
        QCOMPARE(idsOf(picker->windows()), (QStringList{u"window:17"_s, u"window:9"_s}));
        QCOMPARE(m_capturer->updates, 1);
        const QModelIndex notes = picker->windows()->index(0);
        QCOMPARE(notes.data(ScreenSourceTileModel::NameRole).toString(), u"Notes"_s);
        QCOMPARE(notes.data(ScreenSourceTileModel::HasPictureRole).toBool(), false);
        QCOMPARE(picker->windows()->index(1).data(ScreenSourceTileModel::HasPictureRole).toBool(), true);
    }

    // Screens read as the member's word for a screen and their place, whatever the display calls
    // them; windows keep their titles.
    void screensReadInTheMembersLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("screens");
        QTest::newRow("English") << u"en"_s << QStringList{u"Screen 1"_s, u"Screen 2"_s};
        QTest::newRow("French") << u"fr"_s << QStringList{u"Écran 1"_s, u"Écran 2"_s};
    }

    void screensReadInTheMembersLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, screens);
        LocaleChoice::instance().setChosenLocale(locale);
        const std::unique_ptr<ScreenSourcePicker> picker = open();
        m_capturer->answer(0,
            QList<ScreenSource>{{u"screen:0"_s, u"screen"_s, true, filled(Qt::blue)},
                {u"window:17"_s, u"Notes"_s, false, QImage()}, {u"screen:1"_s, u"HDMI-1"_s, true, QImage()}});
        QTRY_VERIFY(!picker->loading());
        LocaleChoice::instance().setChosenLocale(std::nullopt);
        QStringList names;
        for (const ScreenSourceTile &tile : picker->screens()->rows())
            names << tile.name;
        QCOMPARE(names, screens);
        QCOMPARE(picker->windows()->rows().value(0).name, u"Notes"_s);
    }

    // A failed listing shows the failure until a reload lists; a failed update is ignored; an
    // empty list is its own state.
    void failuresAndEmptyList()
    {
        const std::unique_ptr<ScreenSourcePicker> picker = open();
        QSignalSpy changed(picker.get(), &ScreenSourcePicker::changed);
        m_capturer->answer(0, std::nullopt);
        QTRY_VERIFY(picker->failed());
        QVERIFY(!picker->loading());
        m_capturer->updateAnswer = false;
        picker->reload();
        QVERIFY(picker->loading() && !picker->failed());
        m_capturer->answer(1, QList<ScreenSource>());
        QTRY_VERIFY(picker->empty());
        picker->reload();
        m_capturer->answer(2, desktop);
        QTRY_COMPARE(picker->windows()->rowCount(), 2);
        QVERIFY(!picker->failed() && !picker->empty());
    }

    // A source without a picture shows its icon until a newer picture of it arrives; a picture
    // update without a picture changes nothing; one that comes during a load shows once listed.
    void newerPictures()
    {
        const std::unique_ptr<ScreenSourcePicker> picker = open();
        m_capturer->change(u"window:9"_s, filled(Qt::red));
        m_capturer->answer(0, desktop);
        QTRY_COMPARE(picker->windows()->rowCount(), 2);
        QCOMPARE(pictureOf(picker->windows(), u"window:9"_s), filled(Qt::red));
        QVERIFY(pictureOf(picker->windows(), u"window:17"_s).isNull());
        QSignalSpy dataChanged(picker->windows(), &QAbstractItemModel::dataChanged);
        m_capturer->change(u"window:17"_s, filled(Qt::yellow));
        QCOMPARE(dataChanged.size(), 1);
        QCOMPARE(pictureOf(picker->windows(), u"window:17"_s), filled(Qt::yellow));
        QCOMPARE(picker->windows()->index(0).data(ScreenSourceTileModel::HasPictureRole).toBool(), true);
        m_capturer->change(u"window:17"_s, QImage());
        QCOMPARE(pictureOf(picker->windows(), u"window:17"_s), filled(Qt::yellow));
        QCOMPARE(dataChanged.size(), 1);
    }

    // Only the latest load is shown: an earlier one that ends after it is dropped.
    void olderLoadEndingLastIsDropped()
    {
        const std::unique_ptr<ScreenSourcePicker> picker = open();
        picker->reload();
        QCOMPARE(m_capturer->loads.size(), 2);
        m_capturer->answer(1, QList<ScreenSource>{desktop.at(2)});
        QTRY_VERIFY(!picker->loading());
        m_capturer->answer(0, desktop);
        // The older load's answer went through the whole road before it was dropped.
        QTRY_COMPARE(m_capturer->updates, 2);
        QCOMPARE(idsOf(picker->windows()), QStringList{u"window:9"_s});
        QVERIFY(idsOf(picker->screens()).isEmpty());
    }

    // Back in the foreground: a shown list or a failure loads again; a load under way is not
    // doubled.
    void resumeReloads()
    {
        const std::unique_ptr<ScreenSourcePicker> picker = open();
        picker->resumed();
        QCOMPARE(m_capturer->loads.size(), 1);
        m_capturer->answer(0, desktop);
        QTRY_VERIFY(!picker->loading());
        picker->resumed();
        QCOMPARE(m_capturer->loads.size(), 2);
        QVERIFY(picker->loading());
        QCOMPARE(picker->windows()->rowCount(), 0);
        picker->resumed();
        QCOMPARE(m_capturer->loads.size(), 2);
        m_capturer->answer(1, std::nullopt);
        QTRY_VERIFY(picker->failed());
        picker->resumed();
        QCOMPARE(m_capturer->loads.size(), 3);
    }

    // A load that ends after the picker closed is dropped.
    void loadEndingAfterCloseIsDropped()
    {
        std::unique_ptr<ScreenSourcePicker> picker = open();
        const std::shared_ptr<Completion<Listing>> pending = m_capturer->loads.first();
        picker.reset();
        pending->complete(desktop);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Where the desktop lists nothing of its own (the portal's picker chooses there), or no
    // capturer can be made, the share skips our picker.
    void desktopListsSources()
    {
        QVERIFY(ScreenSourcePicker::desktopListsSources());
        ScreenSourcePicker::setCapturerMaker([] {
            auto capturer = std::make_unique<ScriptedCapturer>();
            capturer->lists = false;
            return capturer;
        });
        QVERIFY(!ScreenSourcePicker::desktopListsSources());
        ScreenSourcePicker::setCapturerMaker([] { return std::unique_ptr<ScreenSourceCapturer>(); });
        QVERIFY(!ScreenSourcePicker::desktopListsSources());
        // Without a capturer the picker says it could not list.
        const std::unique_ptr<ScreenSourcePicker> picker = open();
        QTRY_VERIFY(picker->failed());
    }

    // The picture covers its box: cropped to the box's proportions, centred.
    void pictureCoversItsBox_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QRectF>("source");
        QTest::newRow("wide picture") << QSizeF(640, 360) << QSizeF(184, 104)
                                      << QRectF((640 - 360.0 * 184 / 104) / 2, 0, 360.0 * 184 / 104, 360);
        QTest::newRow("tall picture") << QSizeF(100, 400) << QSizeF(200, 100) << QRectF(0, 175, 100, 50);
        QTest::newRow("no picture") << QSizeF() << QSizeF(200, 100) << QRectF();
    }
    void pictureCoversItsBox()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, box);
        QFETCH(QRectF, source);
        const QRectF covered = ScreenSourcePicture::coverSource(picture, box);
        QVERIFY2(qAbs(covered.x() - source.x()) < 0.01 && qAbs(covered.y() - source.y()) < 0.01
                && qAbs(covered.width() - source.width()) < 0.01 && qAbs(covered.height() - source.height()) < 0.01,
            qPrintable(u"%1,%2 %3x%4"_s.arg(covered.x()).arg(covered.y()).arg(covered.width()).arg(covered.height())));
    }
};

VESK_TEST_MAIN(TestScreenSourcePicker)
#include "tst_screen_source_picker.moc"
