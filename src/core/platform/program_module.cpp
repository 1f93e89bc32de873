#include "core/platform/program_module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <dlfcn.h>

namespace vesk {

namespace {

Q_LOGGING_CATEGORY(lcProgramModule, "vesk.platform.module")

} // namespace

QStringList programModuleLocations(const QString &fileName)
{
    const QString folder = QCoreApplication::applicationDirPath();
    return {folder + QLatin1Char('/') + fileName, folder + QStringLiteral("/../lib/quenorvesk/") + fileName};
}

QFunctionPointer resolveProgramModuleEntry(const QStringList &locations, const char *entry)
{
    // A process that carries the module's code itself (a test or bench that links the engine)
    // uses its own: the module loaded beside it would bring a second copy of every global, and
    // with the process's symbols exported both copies would be made and destroyed on one object.
    if (const auto own = reinterpret_cast<QFunctionPointer>(dlsym(RTLD_DEFAULT, entry)))
        return own;
    for (const QString &place : locations) {
        if (!QFileInfo::exists(place))
            continue;
        // Never unloaded: objects made by the module, and threads of its libraries, live until
        // the process ends.
        QLibrary module(place);
        module.setLoadHints(QLibrary::PreventUnloadHint);
        const QFunctionPointer resolved = module.resolve(entry);
        if (!resolved)
            qCWarning(lcProgramModule).noquote() << "cannot load" << entry << "of a module:" << module.errorString();
        return resolved;
    }
    qCWarning(lcProgramModule).noquote() << "a module is not installed; looked at" << locations;
    return nullptr;
}

} // namespace vesk
