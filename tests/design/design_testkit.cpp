/*
 * Puts the shared theme and language into a known state, builds sample records for QML, and shows
 * QML snippets in a real window whose pixels can be read. The theme and language live in
 * application-wide singletons, so a change outlasts the test that made it until something sets
 * them again. A scene has to be loaded before items are looked up or pixels are read, since
 * loading is what fills and shows the window.
 */
#include "design_testkit.h"

#include "core/state/qml_singleton.h"

#include "design/theme/fluent_theme.h"
#include "l10n/locale_choice.h"

namespace vesk::test {

// Both palettes are rebuilt with the same density, so a later switch between light and dark keeps
// the row height.
void useTheme(bool dark, bool compact)
{
    const FluentDensity density = compact ? FluentDensity::Compact : FluentDensity::Comfortable;
    FluentTheme::instance().setThemes(buildFluentThemeData(FluentColors::light(), density),
        buildFluentThemeData(FluentColors::dark(), density), dark ? ThemeMode::Dark : ThemeMode::Light);
}

void useLanguage(bool french)
{
    LocaleChoice::instance().setChosenLocale(french ? QStringLiteral("fr") : QStringLiteral("en"));
}

// The class has no default constructor, so the QML engine obtains it here; each call hands out the
// same static object.
DesignTestKit *DesignTestKit::create(QQmlEngine *, QJSEngine *)
{
    static DesignTestKit kit(nullptr);
    return lendToQml(kit);
}

Person DesignTestKit::person(const QString &id, const QString &name, PresenceStatus presence) const
{
    Person person;
    person.id = id;
    person.name = name;
    person.presence = presence;
    return person;
}

// Every conversation gets the id "c-1", so two of them cannot be told apart by id. An entry that
// holds no Person is appended as a default one.
Conversation DesignTestKit::conversation(ConversationKind kind, const QVariantList &people) const
{
    Conversation conversation;
    conversation.id = QStringLiteral("c-1");
    conversation.name = QStringLiteral("Conversation");
    conversation.kind = kind;
    for (const QVariant &person : people)
        conversation.participants.append(person.value<Person>());
    return conversation;
}

// The density in force is read back first, because useTheme() sets both; setCompact() does the
// same for the palette.
void DesignTestKit::setDark(bool dark) const
{
    useTheme(dark, FluentTheme::instance().density() == FluentDensity::Compact);
}

void DesignTestKit::setCompact(bool compact) const
{
    useTheme(FluentTheme::instance().isDark(), compact);
}

void DesignTestKit::setFrench(bool french) const
{
    useLanguage(french);
}

void DesignTestKit::reset() const
{
    useTheme(false);
    useLanguage(false);
}

} // namespace vesk::test

#include "test_main.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include <QtMath>

namespace vesk::test {

QmlScene::QmlScene(QSize size) : m_view(std::make_unique<QQuickView>())
{
    // Comes before any loading, so that warnings raised while the snippet is created count too.
    failOnQmlWarnings(m_view->engine());
    m_view->resize(size);
    m_view->setColor(Qt::white);
}

QmlScene::~QmlScene()
{
    // The QML objects must go while the engine that created them, owned by the view, still exists.
    m_object.reset();
}

bool QmlScene::load(const QByteArray &body)
{
    QQmlComponent component(m_view->engine());
    component.setData(body, QUrl(QStringLiteral("qrc:/scene/Scene.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        qWarning("%s", qPrintable(component.errorString()));
        return false;
    }
    m_root = qobject_cast<QQuickItem *>(object.get());
    if (!m_root)
        return false;
    // The visual parent makes the item drawable but does not own it; m_object does. The size is
    // copied once and does not follow a later resize.
    m_root->setParentItem(m_view->contentItem());
    m_root->setSize(m_view->size());
    m_object = std::move(object);
    m_view->show();
    // Waits until the window is on screen and returns false if that times out, so true means it
    // can be grabbed.
    return QTest::qWaitForWindowExposed(m_view.get());
}

QQuickItem *QmlScene::find(const QString &objectName) const
{
    return findItem(m_view->contentItem(), objectName);
}

QImage QmlScene::grab()
{
    return m_view->grabWindow();
}

QColor QmlScene::pixel(const QPointF &point)
{
    const QImage image = grab();
    // The image is in device pixels: at a ratio of 2, the point (10.5, 4) reads image pixel (21,
    // 8). Each call grabs a new frame.
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(QPoint(qFloor(point.x() * ratio), qFloor(point.y() * ratio)));
}

QPointF QmlScene::at(QQuickItem *item, qreal x, qreal y)
{
    return item->mapToScene(QPointF(x, y));
}

QPointF QmlScene::centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

} // namespace vesk::test
