#include "Features/Torrents/Views/TaskWindows/EditDownloadWindow.h"

#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Windows/AppWindowHosting.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace vx {

EditDownloadWindow::EditDownloadWindow(QWidget* parent)
    : EscapeClosableWindow(parent,
        Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , layer_(new QWidget)
{
    setObjectName(QStringLiteral("EditDownloadWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    layer_->setObjectName(QStringLiteral("EditDownloadWindowRootView"));
    layer_->setAutoFillBackground(true);
    // The content is 440 x 500 at the least, whatever the window is asked to be.
    layer_->setMinimumSize(440, 500);
    auto* column = new QVBoxLayout(layer_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppWindowHosting::hostContent(this, layer_, QSize(contentWidth, baseContentHeight));
    setFixedSize(contentWidth, baseContentHeight);
    ToastHost::install(layer_);
}

EditDownloadWindow::~EditDownloadWindow() = default;

void EditDownloadWindow::setRootView(QWidget* view)
{
    auto* column = static_cast<QVBoxLayout*>(layer_->layout());
    if (view_) {
        // Later: the new view may be asked for from one of the old one's callbacks.
        column->removeWidget(view_);
        view_->hide();
        view_->deleteLater();
    }
    view_ = view;
    if (!view)
        return;
    column->addWidget(view);
    for (ToastHost* host : layer_->findChildren<ToastHost*>(Qt::FindDirectChildrenOnly))
        host->raise();
}

void EditDownloadWindow::closeEvent(QCloseEvent* event)
{
    // Through a copy: the handler may replace it.
    if (const std::function<void()> handler = onWillClose)
        handler();
    event->accept();
}

} // namespace vx
