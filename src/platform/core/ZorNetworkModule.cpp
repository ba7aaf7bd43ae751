/*
 * Loads the network module with dlopen and takes its interface table from the exported entry
 * function, trying the folder of the running application and then a path fixed at build time. The
 * first NetworkModule call keeps the outcome, the module or the reason it failed, for good; the
 * two query functions read it only after that call.
 */
#include "ZorNetworkModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>

namespace {

constexpr const char *ModuleFileName = "libk730network.so";

struct TLoadedNetworkModule {
    const ZorNetworkModule *module = nullptr;
    QString error;
};

struct TModulePlace {
    QString path;
    const char *where;
};

TLoadedNetworkModule LoadNetworkModule()
{
    QList<TModulePlace> places;
    // Without a QCoreApplication the program's folder cannot be asked for, so only the build path
    // is tried.
    if (QCoreApplication::instance())
        places.append({QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(ModuleFileName),
                       "beside the program"});
    if (const QString built = QStringLiteral(K730_NETWORK_MODULE_PATH); !built.isEmpty())
        places.append({built, "where the build put it"});
    TLoadedNetworkModule loaded;
    QStringList looked;
    for (const TModulePlace &place : std::as_const(places)) {
        looked.append(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(QFileInfo(place.path).absolutePath()),
                                                    QLatin1String(place.where)));
        if (!QFile::exists(place.path))
            continue;
        // RTLD_NOW resolves every symbol here, so a module with a missing dependency fails at this
        // point rather than at a later call.
        void *library = dlopen(QFile::encodeName(place.path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // Only the latest failure's text is kept; it replaces the folder list that would
            // otherwise explain the failure.
            loaded.error = QString::fromLocal8Bit(dlerror());
            continue;
        }
        const auto entry = reinterpret_cast<ZorNetworkModuleEntry>(dlsym(library, NetworkModuleEntryName));
        loaded.module = entry ? entry() : nullptr;
        if (loaded.module)
            return loaded;
        loaded.error = place.path + QStringLiteral(" is no network module");
    }
    // Where it was looked for, a folder a line, so that a user knows where to put it.
    if (loaded.error.isEmpty())
        loaded.error = QStringLiteral("%1 is in none of the folders it was looked for in:\n%2")
                           .arg(QLatin1String(ModuleFileName), looked.join(QLatin1Char('\n')));
    return loaded;
}

const TLoadedNetworkModule *g_networkModule = nullptr;

QString LoadErrorText(const TLoadedNetworkModule &loaded)
{
    return QStringLiteral("The network part of the program could not be loaded: ") + loaded.error;
}

} // namespace

const ZorNetworkModule *NetworkModule(QString *error)
{
    // Loaded once; a module that could not be loaded is not looked for again.
    static const TLoadedNetworkModule loaded = LoadNetworkModule();
    // Set on each call to the same static, so NetworkModuleLoaded and NetworkModuleLoadError
    // report nothing until NetworkModule has run.
    g_networkModule = &loaded;
    if (!loaded.module && error)
        *error = LoadErrorText(loaded);
    return loaded.module;
}

bool NetworkModuleLoaded()
{
    return g_networkModule && g_networkModule->module;
}

QString NetworkModuleLoadError()
{
    return g_networkModule && !g_networkModule->module ? LoadErrorText(*g_networkModule) : QString();
}
