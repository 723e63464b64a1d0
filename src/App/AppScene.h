#pragma once

#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Platform/Appearance/HelpLink.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include <QMainWindow>

class QAction;
class QMenuBar;
class QWidget;

namespace vx {

class UpdateSettingsStore;

// The application's window scene: the one main window with its File and Help
// menus, the About dialog, the help links and the log export. The window is
// deleted when it closes and made again when the command center asks for it
// (menus, tray, reopen). In the database failure case the window holds only
// the failure alert and the menus offer nothing but Quit.
class AppScene final : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool hasDependencies = false; // false: the database failure case
        std::optional<QString> databaseFailureMessage;
        std::function<QWidget*(QWidget* parent)> mainContent;
        std::function<void()> requestTermination;
        // The one update settings store: the Help menu's "Check for Updates..."; none: no such item.
        UpdateSettingsStore* updateStore = nullptr;
        // The File menu's "Settings..." (normal case only): opens or raises the settings window.
        std::function<void()> presentSettings;
        // Told each time the main window has closed (the close went ahead).
        std::function<void()> mainWindowClosed;
    };

    static constexpr const char* mainWindowIdentifier = "main-window";

    explicit AppScene(Options options, QObject* parent = nullptr);
    ~AppScene() override;

    // Installs the open-main-window handler with the command center (which
    // replays a request made before) and opens the main window.
    void build();
    // Shows the main window, making it when there is none.
    QMainWindow* openMainWindow();
    QMainWindow* mainWindow() const { return mainWindow_.data(); }

    // The menus of the window's menu bar.
    void buildMenus(QMenuBar* bar);

    struct AboutTexts {
        QString applicationName;
        QString applicationVersion; // "1.4.2", "1.4.2 (staging)"
        QString version; // "Build 412"
        friend bool operator==(const AboutTexts&, const AboutTexts&) = default;
    };
    static AboutTexts aboutTexts(const InfoBundle& bundle, AppEnvironment environment);
    static void showAboutPanel(QWidget* parent);
    // Opens the page and logs the outcome; nothing is shown either way.
    static void openHelpLink(HelpLink link);

    static constexpr const char* defaultDatabaseFailureMessage
        = "The database could not be opened. Install the latest version of the app or contact support before opening "
          "this database again.";

private:
    Options options_;
    // The application's Quit (Ctrl+Q), on every window of the application for the whole run.
    QAction* quitAction_;
    QPointer<QMainWindow> mainWindow_;
};

} // namespace vx
