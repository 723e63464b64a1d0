#pragma once

#include "Features/Torrents/Import/ImportAlertPresenting.h"

#include <functional>

class QWidget;

namespace vx {

class AddTorrentConfirmationPresenting;

// Shows the import flow's alerts as warning message boxes. An alert attaches
// as a window-modal sheet to the active confirmation panel, else to the
// application's active window, else to the main window; with no window at all
// it runs application-modal on its own. Main thread only.
class ImportAlertMessageBoxPresenter final : public ImportAlertPresenting {
public:
    struct Dependencies {
        const AddTorrentConfirmationPresenting* confirmationPanels = nullptr; // not owned
        std::function<QWidget*()> mainWindow; // none: no main window
    };

    explicit ImportAlertMessageBoxPresenter(Dependencies dependencies);

    void presentAlert(const ImportAlert& alert, std::function<void(bool confirmed)> onResponse) override;

    // The window an alert attaches to now, or none.
    QWidget* hostWindow() const;

private:
    Dependencies dependencies_;
};

} // namespace vx
