#pragma once

#include <QString>

namespace vx {

class WebViewModule;

// Finds and loads the web-view module once per run. The module lies beside the
// executable (installed next to it); the library file is "vendrel-webview.so".
// Main thread only.
namespace WebViewModuleLoader {

    inline constexpr auto moduleFileName = "vendrel-webview.so";

    // The loaded module, loading it on the first call; nullptr when it cannot
    // be loaded (logged once). The module stays loaded until the process ends.
    WebViewModule* module();
    bool isLoaded();
    // Milliseconds the first successful load took (0 before it).
    qint64 loadMilliseconds();

    // The folder searched: the executable's folder unless a test set another.
    QString moduleDirectory();
    // For test executables, which do not lie beside the module.
    void setModuleDirectoryForTesting(const QString& directory);

} // namespace WebViewModuleLoader

} // namespace vx
