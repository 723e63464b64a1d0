#pragma once

#include "Shared/Config/InfoBundle.h"
#include "Shared/Updates/SoftwareUpdater.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QMessageBox;

namespace vx {

class UpdatePromptWindow;
class UpdateStatusWindow;

// The update cycle's standard windows, what UpdateUserDriver adds its rules
// to: the offer of a found update (UpdatePromptWindow), the checking and
// progress window (UpdateStatusWindow) and two alerts, "You’re up to date!"
// and "Update Error!". Every window is non-modal, centred on the screen the
// user works on, and closes on Escape like on its close button.
//
// Replies and acknowledgements are called exactly once each: by a button, or
// when the user closes the window (a found update or the ready-to-install
// question: Dismiss; an alert: acknowledged; checking or downloading:
// cancelled). A new offer or alert while an older one is still open answers
// the older one as if closed. dismissUpdateInstallation() closes the offer
// and the progress window without calling anything (the cycle has ended,
// nobody waits for an answer any more) and leaves an open alert to the user,
// whose acknowledgement still follows. The offer and the alerts take the place
// of the checking or progress window, which then closes without cancelling
// (the check or download it showed is over). The driver's destruction closes
// every window without calling anything.
//
// Texts are looked up in the interface language at the moment a window is
// shown. Main thread only.
class StandardUpdateUserDriver final : public QObject, public UpdateUserDriving {
    Q_OBJECT
public:
    struct Host {
        QString applicationName; // AppBrand::displayName()
        QString runningVersion; // the running marketing version
        QIcon icon; // null: the application's window icon when shown
        // Where links go; default: openExternalUrl (the desktop, without our descriptors).
        std::function<void(const QUrl&)> openURL;
    };

    // The name and the running version of `bundle`, the application's icon and
    // the desktop's browser.
    static Host hostOf(const InfoBundle& bundle);

    explicit StandardUpdateUserDriver(Host host = hostOf(InfoBundle::main()), QObject* parent = nullptr);
    ~StandardUpdateUserDriver() override;

    const Host& host() const { return host_; }

    // The open windows, for tests; null when none is open.
    UpdatePromptWindow* promptWindow() const;
    UpdateStatusWindow* statusWindow() const;
    QMessageBox* alert() const;

    void showUserInitiatedUpdateCheck(std::function<void()> cancellation) override;
    void showUpdateFound(
        const AppcastItem& item, const UserUpdateState& state, std::function<void(UpdateUserChoice)> reply) override;
    void showUpdateNotFound(const UpdateError& error, std::function<void()> acknowledgement) override;
    // A cancellation is the user's own doing: acknowledged at once, no alert.
    void showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) override;
    void showDownloadInitiated(std::function<void()> cancellation) override;
    void showDownloadDidReceiveExpectedContentLength(quint64 expectedContentLength) override;
    void showDownloadDidReceiveData(quint64 length) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showReadyToInstallAndRelaunch(std::function<void(UpdateUserChoice)> reply) override;
    void showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminatingApplication) override;
    void dismissUpdateInstallation() override;

private:
    // The open status window, or a new one shown centred.
    UpdateStatusWindow& presentStatusWindow();
    void closeStatusWindow();
    void closePrompt();
    void closeAlert();
    void showAlert(const QString& title, const QString& message, std::function<void()> acknowledgement);

    Host host_;
    QPointer<UpdatePromptWindow> prompt_;
    QPointer<UpdateStatusWindow> status_;
    QPointer<QMessageBox> alert_;
};

} // namespace vx
