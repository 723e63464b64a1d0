#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vx {

// One warning alert of the import flow: the title is the alert's main text,
// the message its informative text.
struct ImportAlert {
    QString title;
    QString message;
    std::optional<QString> buttonTitle; // the localized "OK" when none
    std::optional<QString> cancelButtonTitle; // none: a single button
    // For the alert's breadcrumb: whether the caller acts on either answer.
    bool hasConfirmAction = false;
    bool hasCancelAction = false;
};

// What the import flow asks of whoever shows its alerts. The flow's layer has
// no widgets; the views implement this over a message box and choose the
// window it attaches to. Main thread only.
class ImportAlertPresenting {
public:
    virtual ~ImportAlertPresenting() = default;
    // `onResponse` runs once when the alert ends: true for the first button,
    // false for the cancel button (or Escape) when there is one. Without a
    // cancel button every ending counts as the first button.
    virtual void presentAlert(const ImportAlert& alert, std::function<void(bool confirmed)> onResponse) = 0;
};

} // namespace vx
