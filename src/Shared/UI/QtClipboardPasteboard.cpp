/*
 * Serves the clipboard's text and a change count from Qt's clipboard, using the application's own
 * when none is passed.
 */
#include "Shared/UI/QtClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>

namespace vx {

QtClipboardPasteboard::QtClipboardPasteboard(QClipboard* clipboard, QObject* parent)
    : QObject(parent)
    , clipboard_(clipboard ? clipboard : QGuiApplication::clipboard())
{
    connect(clipboard_, &QClipboard::dataChanged, this, [this] { ++generation_; });
}

quint64 QtClipboardPasteboard::changeCount() const
{
    const QString text = clipboard_->text(QClipboard::Clipboard);
    // A hash has no order: callers can compare two counts for equality, but a larger one isn't
    // newer.
    return qHashMulti(0, generation_, text);
}

std::optional<QString> QtClipboardPasteboard::string() const
{
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    // Content without text, such as a bare image, gives no value.
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

} // namespace vx
