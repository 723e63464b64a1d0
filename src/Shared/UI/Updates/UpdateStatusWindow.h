#pragma once

#include "Shared/UI/Windows/EscapeClosableWindow.h"
#include "Shared/Updates/SoftwareUpdater.h"

#include <QIcon>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vx {

// The small window of a running update: the user-initiated check, the
// download with its progress, the extraction, the ready-to-install question
// and the installation, one stage after the other in the same window.
//
// Each stage holds at most one callback and calls it at most once: Cancel (or
// closing, or Escape) while checking or downloading calls the cancellation;
// "Install and Relaunch" answers Install and "Later" (or closing, or Escape)
// answers Dismiss to the ready-to-install reply. Moving to another stage, and
// dismiss(), drop the callback unanswered. While extracting, once Install was
// chosen, and while installing there is nothing to cancel: the window then
// stays open when asked to close and leaves only through dismiss(). Non-modal. Main thread only.
class UpdateStatusWindow final : public EscapeClosableWindow {
    Q_OBJECT
public:
    enum class Stage { Checking, Downloading, Extracting, ReadyToInstall, Installing };

    // `icon` null: the application's window icon.
    explicit UpdateStatusWindow(const QIcon& icon = {}, QWidget* parent = nullptr);
    ~UpdateStatusWindow() override;

    void showChecking(std::function<void()> cancellation);
    // Starts the counts again at 0 bytes of an unknown length.
    void showDownloading(std::function<void()> cancellation);
    void setExpectedLength(quint64 expectedLength);
    void addReceivedLength(quint64 length);
    void showExtracting();
    void showReadyToInstall(std::function<void(UpdateUserChoice)> reply);
    // With the application not yet terminated, "Install and Relaunch" asks
    // again (`retryTerminatingApplication`, as often as pressed).
    void showInstalling(bool applicationTerminated, std::function<void()> retryTerminatingApplication);

    // Closes the window without calling any callback.
    void dismiss();
    // Closed (or closing): the driver makes a new window for a new stage then.
    bool isFinished() const { return finished_; }

    Stage stage() const { return stage_; }
    quint64 receivedLength() const { return received_; }
    quint64 expectedLength() const { return expected_; }

    // The line under the bar: "3.2 MB of 10.0 MB"; with no expected length
    // "3.2 MB downloaded", nothing before the first byte. Byte counts as
    // formatByteCount() writes them; the words in the interface language.
    static QString progressText(quint64 received, quint64 expected);
    // The bar's value in thousandths; none while the length is unknown (an
    // indeterminate bar).
    static std::optional<int> progressPermille(quint64 received, quint64 expected);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setStage(Stage stage, const QString& headline);
    void setIndeterminate(bool indeterminate);
    void updateProgress();
    void primaryClicked();
    void secondaryClicked();

    Stage stage_ = Stage::Checking;
    quint64 received_ = 0;
    quint64 expected_ = 0;
    bool installChosen_ = false;
    bool finished_ = false;
    bool dismissing_ = false;
    std::function<void()> cancellation_;
    std::function<void(UpdateUserChoice)> reply_;
    std::function<void()> retry_;

    QLabel* headline_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* detail_ = nullptr;
    QPushButton* secondary_ = nullptr;
    QPushButton* primary_ = nullptr;
};

} // namespace vx
