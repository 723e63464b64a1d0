#pragma once

#include <QString>

namespace vx {

// One warning alert of the task store with a single "OK" button. The texts
// are final (already localized); `message` may carry outside text (a task
// name) and must be shown as plain text.
struct TorrentStoreAlert {
    QString title;
    QString message;
    // Crash-report breadcrumb of category "ui.alert" recorded when it shows.
    QString presentedBreadcrumb;
    // The "reason" of the "ui.lifecycle" breadcrumbs around an application-modal run.
    QString modalReason;

    friend bool operator==(const TorrentStoreAlert&, const TorrentStoreAlert&) = default;
};

// Where the task store sends the alerts it shows the user. The store's layer
// has no widgets; the views layer implements this with message boxes, tests
// with a recorder.
class TorrentAlertPresenting {
public:
    virtual ~TorrentAlertPresenting() = default;

    // Shown on the active window when there is one (returns at once), else
    // run application-modal (returns when dismissed).
    virtual void presentAlert(const TorrentStoreAlert& alert) = 0;
};

} // namespace vx
