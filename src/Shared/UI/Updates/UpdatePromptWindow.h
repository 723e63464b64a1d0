#pragma once

#include "Shared/UI/Windows/EscapeClosableWindow.h"
#include "Shared/Updates/SoftwareUpdater.h"

#include <QIcon>
#include <QUrl>

#include <functional>
#include <optional>

class QPushButton;

namespace vx {

class UpdateReleaseNotesView;

// The offer of a found update: "A new version of <app> is available!", the
// versions, the release notes and the three answers: "Skip This Version"
// (Skip), "Remind Me Later" (Dismiss) and "Install Update" (Install, the
// default). An information-only update offers "Learn More…" instead of
// installing: it opens the update's page in the browser and answers Dismiss.
// An update already downloaded offers "Install and Relaunch".
//
// The reply is called exactly once: by a button, or with Dismiss when the
// window is closed or Escape is pressed. dismiss() closes it unanswered.
// Links (in the notes, "View release notes", "Learn More…") go to `openURL`,
// and only http and https addresses. Non-modal. Main thread only.
class UpdatePromptWindow final : public EscapeClosableWindow {
    Q_OBJECT
public:
    struct Host {
        QString applicationName;
        QString runningVersion; // the running marketing version
        QIcon icon; // null: the application's window icon
        std::function<void(const QUrl&)> openURL;
    };

    UpdatePromptWindow(const AppcastItem& item, const UserUpdateState& state, Host host,
        std::function<void(UpdateUserChoice)> reply, QWidget* parent = nullptr);
    ~UpdatePromptWindow() override;

    // Closes the window without answering.
    void dismiss();
    // Answered (or closed unanswered by dismiss()).
    bool isFinished() const { return finished_; }

    // Null when the item has no description.
    UpdateReleaseNotesView* releaseNotes() const { return releaseNotes_; }

    // The page "Learn More…" opens for an information-only update: the item's
    // "link", else its release notes address; http and https only.
    static std::optional<QUrl> informationURL(const AppcastItem& item);
    // Whether a link from the feed may go to the browser.
    static bool isOpenableLink(const QUrl& url);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void answer(UpdateUserChoice choice);
    void open(const QUrl& url);

    Host host_;
    std::function<void(UpdateUserChoice)> reply_;
    bool finished_ = false;
    UpdateReleaseNotesView* releaseNotes_ = nullptr;
};

} // namespace vx
