#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationWindow.h"

#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Windows/AppWindowHosting.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace vx {

namespace {

    // Plain Escape (Shift or Alt allowed) closes; with Control it is the sheet's Cancel.
    bool isClosingEscape(const QEvent* event)
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        return key->key() == Qt::Key_Escape && !key->modifiers().testFlag(Qt::ControlModifier);
    }

} // namespace

AddTorrentConfirmationWindow::AddTorrentConfirmationWindow(QWidget* parent)
    : EscapeClosablePanel(parent,
        Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
    , root_(new QWidget)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(contentWidth, minimumContentHeight);
    setMaximumSize(contentWidth, maximumContentHeight);
    root_->setObjectName(QStringLiteral("AddTorrentConfirmationWindowRootView"));
    root_->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(root_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    AppWindowHosting::hostContent(this, root_, QSize(contentWidth, minimumContentHeight));
    ToastHost::install(root_);
}

AddTorrentConfirmationWindow::~AddTorrentConfirmationWindow() = default;

void AddTorrentConfirmationWindow::setSheet(AddTorrentConfirmationSheet* sheet)
{
    auto* row = static_cast<QHBoxLayout*>(root_->layout());
    if (sheet_) {
        // Later: the new root view may be asked for from one of the old
        // sheet's own callbacks.
        row->removeWidget(sheet_);
        sheet_->hide();
        sheet_->deleteLater();
    }
    sheet_ = sheet;
    if (!sheet)
        return;
    // The sheet is 440 wide; the panel centres it and gives it the full height.
    row->addWidget(sheet, 0, Qt::AlignHCenter);
    for (ToastHost* host : root_->findChildren<ToastHost*>(Qt::FindDirectChildrenOnly))
        host->raise();
}

bool AddTorrentConfirmationWindow::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && !isClosingEscape(event)) {
        // Skip the base panel, which claims Escape with every modifier.
        return QWidget::event(event);
    }
    return EscapeClosablePanel::event(event);
}

void AddTorrentConfirmationWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !isClosingEscape(event)) {
        // Control+Escape that no shortcut took: nothing to do here.
        event->ignore();
        return;
    }
    EscapeClosablePanel::keyPressEvent(event);
}

void AddTorrentConfirmationWindow::closeEvent(QCloseEvent* event)
{
    // Through a copy: the handler ends the presentation and may drop it.
    if (const std::function<void()> handler = onWillClose)
        handler();
    event->accept();
}

void AddTorrentConfirmationWindow::changeEvent(QEvent* event)
{
    EscapeClosablePanel::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && onLanguageChange)
        onLanguageChange();
}

} // namespace vx
