#pragma once

#include <QString>

namespace vx {

// Where the task store sends the alerts it shows the user. The store's layer
// has no widgets; the views layer implements this with message boxes, tests
// with a recorder. Texts from outside (task names) arrive as plain text and
// must be shown as such.
class TorrentAlertPresenting {
public:
    virtual ~TorrentAlertPresenting() = default;

    // An informational alert with one "OK" button; returns at once.
    virtual void presentAlert(const QString& title, const QString& message) = 0;
};

} // namespace vx
