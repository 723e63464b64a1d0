#pragma once

#include "Shared/Platform/Clipboard/ClipboardMonitor.h"

#include <QObject>

class QClipboard;

namespace vx {

// The system clipboard for the clipboard monitor. Its change count mixes a
// counter of Qt's change signals with a hash of the text, so a copy is noticed
// even where the platform sends no signal, and copying the same text again
// is noticed where it does.
class QtClipboardPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    explicit QtClipboardPasteboard(QClipboard* clipboard = nullptr, QObject* parent = nullptr);

    quint64 changeCount() const override;
    std::optional<QString> string() const override;

private:
    QClipboard* clipboard_;
    quint64 generation_ = 0;
};

} // namespace vx
