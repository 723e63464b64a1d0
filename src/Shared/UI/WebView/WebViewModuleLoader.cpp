#include "Shared/UI/WebView/WebViewModuleLoader.h"

#include "Shared/Logging/LogManager.h"
#include "Shared/UI/WebView/WebViewModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPluginLoader>

namespace vx::WebViewModuleLoader {

namespace {

    struct LoaderState {
        QString directoryOverride;
        WebViewModule* module = nullptr;
        bool attempted = false;
        qint64 loadMilliseconds = 0;
    };

    LoaderState& state()
    {
        static LoaderState s;
        return s;
    }

} // namespace

QString moduleDirectory()
{
    const LoaderState& s = state();
    return s.directoryOverride.isEmpty() ? QCoreApplication::applicationDirPath() : s.directoryOverride;
}

void setModuleDirectoryForTesting(const QString& directory)
{
    state().directoryOverride = directory;
}

WebViewModule* module()
{
    LoaderState& s = state();
    if (s.module || s.attempted)
        return s.module;
    s.attempted = true;
    QElapsedTimer timer;
    timer.start();
    // Never unloaded: the web engine keeps threads and the widgets made by the
    // module may outlive any owner of the loader.
    auto* loader = new QPluginLoader(QDir(moduleDirectory()).filePath(QString::fromLatin1(moduleFileName)));
    QObject* instance = loader->instance();
    s.module = qobject_cast<WebViewModule*>(instance);
    if (!s.module) {
        LogManager::warning(
            QStringLiteral("[WebView] Web view module could not be loaded: ") + loader->errorString(), LogCategory::Ui);
        delete loader;
        return nullptr;
    }
    s.loadMilliseconds = timer.elapsed();
    return s.module;
}

bool isLoaded()
{
    return state().module != nullptr;
}

qint64 loadMilliseconds()
{
    return state().loadMilliseconds;
}

} // namespace vx::WebViewModuleLoader
