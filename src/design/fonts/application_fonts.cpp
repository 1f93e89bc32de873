#include "design/fonts/application_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QThread>
#include <utility>

extern "C" const unsigned char vesk_font_bundle[];

namespace vesk {

namespace {

// The faces' registration may run on any thread; the application font is set on the
// application's thread once it is done.
QStringList registerApplicationFaces()
{
    static const char *const files[] = {
        ":/fonts/Inter-Regular.otf",
        ":/fonts/Inter-Italic.otf",
        ":/fonts/Inter-Medium.otf",
        ":/fonts/Inter-SemiBold.otf",
        ":/fonts/Inter-Bold.otf",
        ":/fonts/FluentSystemIcons-Regular.ttf",
        ":/fonts/FluentSystemIcons-Filled.ttf",
    };
    static const bool bundleRegistered = QResource::registerResource(vesk_font_bundle);
    QStringList failed;
    if (!bundleRegistered)
        failed << QStringLiteral(":/fonts");
    for (const char *file : files) {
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
          m_failed = registerApplicationFaces();
          // The font database lists the system's faces at its first look-up (a few hundred faces
          // through fontconfig). Asked here, that happens on this thread rather than while the
          // application's thread makes its first texts.
          QFontDatabase::families();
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
