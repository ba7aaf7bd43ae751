#include "ZorNetworkModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <dlfcn.h>

namespace {

struct TLoadedNetworkModule {
    const ZorNetworkModule *module = nullptr;
    QString error;
};

TLoadedNetworkModule LoadNetworkModule()
{
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates.append(QCoreApplication::applicationDirPath() + QStringLiteral("/libk730network.so"));
    candidates.append(QStringLiteral(K730_NETWORK_MODULE_PATH));
    TLoadedNetworkModule loaded;
    for (const QString &path : std::as_const(candidates)) {
        if (!QFile::exists(path))
            continue;
        void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            loaded.error = QString::fromLocal8Bit(dlerror());
            continue;
        }
        const auto entry = reinterpret_cast<ZorNetworkModuleEntry>(dlsym(library, NetworkModuleEntryName));
        loaded.module = entry ? entry() : nullptr;
        if (loaded.module)
            return loaded;
        loaded.error = path + QStringLiteral(" is no network module");
    }
    if (loaded.error.isEmpty())
        loaded.error = QStringLiteral("libk730network.so was not found beside the program");
    return loaded;
}

const TLoadedNetworkModule *g_networkModule = nullptr;

} // namespace

const ZorNetworkModule *NetworkModule(QString *error)
{
    // Loaded once; a module that could not be loaded is not looked for again.
    static const TLoadedNetworkModule loaded = LoadNetworkModule();
    g_networkModule = &loaded;
    if (!loaded.module && error)
        *error = QStringLiteral("The network part of the program could not be loaded: ") + loaded.error;
    return loaded.module;
}

bool NetworkModuleLoaded()
{
    return g_networkModule && g_networkModule->module;
}
