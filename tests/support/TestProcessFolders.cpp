#include "TestProcessFolders.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace vx::test {

TestProcessFolders::TestProcessFolders()
    : root_(QDir::tempPath() + QStringLiteral("/vx-program-XXXXXX"))
{
    if (!root_.isValid()) {
        std::fprintf(stderr, "cannot make the test program's folders in %s: %s\n",
            qPrintable(QDir::tempPath()), qPrintable(root_.errorString()));
        std::exit(2);
    }
    // GStreamer's plugin registry says nothing about a test; without a shared
    // one every media suite would load each plugin again to rebuild it. The
    // file is written whole and renamed into place, so programs running side
    // by side can share it. It stays in the runner's cache folder, when the
    // runner names one.
    const QByteArray runnerCache = qgetenv("XDG_CACHE_HOME");
    if (!runnerCache.isEmpty() && qEnvironmentVariableIsEmpty("GST_REGISTRY_1_0")
        && qEnvironmentVariableIsEmpty("GST_REGISTRY"))
        qputenv("GST_REGISTRY_1_0", runnerCache + "/gstreamer-1.0/vendrel-tests-registry.bin");

    // The temporary folder stays the runner's: sockets made below it (the
    // single-instance socket in a test's sandbox) must keep their paths within
    // the 107 bytes a socket address holds, and every test names its own
    // temporary files anyway.
    const QString root = root_.path();
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        { "HOME", "home" },
        { "XDG_DATA_HOME", "xdg/data" },
        { "XDG_CACHE_HOME", "xdg/cache" },
        { "XDG_CONFIG_HOME", "xdg/config" },
        { "XDG_STATE_HOME", "xdg/state" },
    };
    for (const auto& entry : folders) {
        const QString path = root + u'/' + QLatin1String(entry.folder);
        if (!QDir().mkpath(path)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
            std::exit(2);
        }
        qputenv(entry.variable, QFile::encodeName(path));
    }
}

} // namespace vx::test
