#pragma once

#include "Features/Torrents/Application/Store/TorrentAlertPresenting.h"

#include <functional>

class QMessageBox;
class QWidget;

namespace vx {

// Shows the task store's alerts as warning message boxes: window-modal on the
// active window (else the visible main window) when there is one, otherwise
// application-modal between the "modal_presented" and "modal_dismissed"
// breadcrumbs of "ui.lifecycle". Texts are always plain text, so a task name
// such as "<b>x</b>" shows as typed.
class TorrentAlertWindowPresenter final : public TorrentAlertPresenting {
public:
    // Chooses the window to attach to; the active, else the main window when empty.
    using WindowProvider = std::function<QWidget*()>;
    // Runs an application-modal box; QMessageBox::exec when empty (tests close it).
    using ModalRunner = std::function<void(QMessageBox&)>;

    explicit TorrentAlertWindowPresenter(WindowProvider windowProvider = {}, ModalRunner modalRunner = {});

    void presentAlert(const TorrentStoreAlert& alert) override;

    // The box as presentAlert() builds it, without showing it.
    static QMessageBox* makeMessageBox(const TorrentStoreAlert& alert, QWidget* parent);

private:
    WindowProvider windowProvider_;
    ModalRunner modalRunner_;
};

} // namespace vx
