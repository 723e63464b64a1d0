#pragma once

#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"

#include <QRect>

#include <functional>

class QWidget;

namespace vx {

// What the import flow asks of whoever shows the confirmation panels. The
// flow's layer has no widgets; the views implement this and the composition
// root hands the one instance to every flow. Main thread only.
class AddTorrentConfirmationPresenting {
public:
    virtual ~AddTorrentConfirmationPresenting() = default;

    // Opens (or raises) the panel of `model`; `onClose` runs once when it closes.
    virtual void present(AddTorrentConfirmationWindowModel* model, std::function<void()> onClose) = 0;
    // Closes the panel of `model`, which runs the close handler given at presentation.
    virtual void close(AddTorrentConfirmationWindowModel* model) = 0;
    // The open panel of `model`, or none.
    virtual QWidget* panel(const AddTorrentConfirmationWindowModel* model) const = 0;
    // The panel alerts should attach to: the active confirmation panel, or none.
    virtual QWidget* activePanel() const = 0;

    virtual void showStartPicker(const QRect& anchorRectInScreen, AddTorrentConfirmationWindowModel* model) = 0;
    virtual void closeStartPicker() = 0;
    virtual void showGroupPicker(const QRect& anchorRectInScreen, AddTorrentConfirmationWindowModel* model) = 0;
    virtual void closeGroupPicker() = 0;
};

} // namespace vx
