/*
 * Builds the settings window on demand and tracks it through QPointers, which turn null when
 * closing deletes it. That null is what makes the next present() build a new window instead of
 * raising the old one. The view, its decorator and the toast host are attached before the window
 * is shown.
 */
#include "Features/Settings/Views/SettingsWindowPresenter.h"

#include "Features/Settings/Views/SettingsWindowDecorator.h"
#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Windows/AppWindowHosting.h"

#include <QWidget>

namespace vx {

SettingsWindowPresenter::SettingsWindowPresenter(SettingsView::Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
{
}

SettingsWindowPresenter::~SettingsWindowPresenter()
{
    // The window has no parent to delete it; if it was already closed, the pointer is null and
    // this does nothing.
    delete window_.data();
}

void SettingsWindowPresenter::present()
{
    if (QWidget* open = window_.data()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }

    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QString::fromLatin1(windowIdentifier));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* view = new SettingsView(dependencies_, window);
    AppWindowHosting::hostContent(window, view, SettingsView::contentSize);
    window->setFixedSize(SettingsView::contentSize);

    // Guards the callback in case the window is activated after the view is gone.
    QPointer<SettingsView> content(view);
    auto* decorator = new SettingsWindowDecorator(window, view->windowTitleText(), [content] {
        if (content)
            content->handleWindowDidBecomeKey();
    });
    connect(view, &SettingsView::windowTitleTextChanged, decorator, &SettingsWindowDecorator::setWindowTitle);
    connect(view, &SettingsView::downloadPathChanged, this, &SettingsWindowPresenter::downloadPathChanged);
    toasts_ = ToastHost::install(window);

    window_ = window;
    view_ = view;
    AppWindowHosting::presentCentered(window, SettingsView::contentSize);
}

} // namespace vx
