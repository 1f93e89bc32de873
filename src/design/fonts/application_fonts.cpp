#include "design/fonts/application_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QSet>
#include <QThread>
#include <utility>

extern "C" const unsigned char vesk_font_bundle[];

namespace vesk {

namespace {

// True when the system's copy of the text family has every face the type ramp uses: upright at
// 400, 500, 600 and 700, and italic at 400. Asking lists the system's faces (fontconfig).
bool systemHasTextFaces()
{
    const QString family = QString::fromLatin1(kTextFamily);
    QSet<int> upright;
    bool italic = false;
    for (const QString &style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style))
            italic = italic || QFontDatabase::weight(family, style) == QFont::Normal;
        else
            upright.insert(QFontDatabase::weight(family, style));
    }
    return italic && upright.contains(QFont::Normal) && upright.contains(QFont::Medium)
        && upright.contains(QFont::DemiBold) && upright.contains(QFont::Bold);
}

// The faces' registration may run on any thread; the application font is set on the
// application's thread once it is done.
QStringList registerApplicationFaces()
{
    static const char *const textFiles[] = {
        ":/fonts/Inter-Regular.otf",
        ":/fonts/Inter-Italic.otf",
        ":/fonts/Inter-Medium.otf",
        ":/fonts/Inter-SemiBold.otf",
        ":/fonts/Inter-Bold.otf",
    };
    static const char *const iconFiles[] = {
        ":/fonts/FluentSystemIcons-Regular.ttf",
        ":/fonts/FluentSystemIcons-Filled.ttf",
    };
    static const bool bundleRegistered = QResource::registerResource(vesk_font_bundle);
    QStringList failed;
    if (!bundleRegistered)
        failed << QStringLiteral(":/fonts");
    // The system's own copy of the text family, when installed whole, is used as it is: the
    // bundled faces are then neither parsed nor held.
    QList<const char *> files(std::begin(iconFiles), std::end(iconFiles));
    if (!systemHasTextFaces())
        files.append(QList<const char *>(std::begin(textFiles), std::end(textFiles)));
    for (const char *file : std::as_const(files)) {
        // The bundle is stored uncompressed in the binary: the font database reads the faces in
        // place, so only the pages it touches are loaded, rather than a heap copy of every face
        // (about 7 MB) whether it is used or not.
        const QResource resource(QString::fromLatin1(file));
        const bool inPlace = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression;
        const int id = inPlace ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                           reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())))
                               : QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id < 0)
            failed << QString::fromLatin1(file);
    }
    return failed;
}

void useApplicationTextFont()
{
    QFont font(QString::fromLatin1(kTextFamily));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

} // namespace

QStringList registerApplicationFonts()
{
    const QStringList failed = registerApplicationFaces();
    useApplicationTextFont();
    return failed;
}

BackgroundFontRegistration::BackgroundFontRegistration()
    : m_thread(QThread::create([this] {
          // The font database lists the system's faces at its first look-up (a few hundred faces
          // through fontconfig); the registration asks first, on this thread rather than while
          // the application's thread makes its first texts.
          m_failed = registerApplicationFaces();
      }))
{
    m_thread->start();
}

BackgroundFontRegistration::~BackgroundFontRegistration()
{
    m_thread->wait();
}

QStringList BackgroundFontRegistration::finish()
{
    if (m_finished)
        return {};
    m_finished = true;
    m_thread->wait();
    useApplicationTextFont();
    return std::exchange(m_failed, {});
}

} // namespace vesk
