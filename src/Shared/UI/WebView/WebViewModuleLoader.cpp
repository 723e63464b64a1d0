#include "Shared/UI/WebView/WebViewModuleLoader.h"

#include "Shared/Logging/LogManager.h"
#include "Shared/UI/WebView/WebViewModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QSurfaceFormat>

#include <utility>

QT_BEGIN_NAMESPACE
// Exported by Qt GUI without a public header; the web engine sets the same one.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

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

    // The web engine draws its pages with graphics contexts that share with
    // the process-wide one. Qt makes that context inside the application
    // object when Qt::AA_ShareOpenGLContexts is set before it, and so loads an
    // OpenGL driver (with Mesa, its rasteriser threads) into every start; the
    // first web page makes it here instead. The engine, loaded after the
    // application exists, only looks for the context. Nothing of the
    // application draws with OpenGL before, so no earlier context misses it.
    void prepareSharedGraphicsContext()
    {
        if (QOpenGLContext::globalShareContext())
            return;
        static QOpenGLContext* context = nullptr;
        context = new QOpenGLContext;
        context->setFormat(QSurfaceFormat::defaultFormat());
        // Without one (no OpenGL on this display) the engine draws in software.
        if (!context->create())
            LogManager::info(QStringLiteral("[WebView] No shared graphics context on this display"), LogCategory::Ui);
        // The attribute itself cannot follow once the application exists (Qt
        // warns); what reads it is Qt's own start, long past.
        qt_gl_set_global_share_context(context);
        // Gone before the platform integration it was made on.
        qAddPostRoutine([] {
            if (QOpenGLContext::globalShareContext() == context)
                qt_gl_set_global_share_context(nullptr);
            delete std::exchange(context, nullptr);
        });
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
    prepareSharedGraphicsContext();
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
