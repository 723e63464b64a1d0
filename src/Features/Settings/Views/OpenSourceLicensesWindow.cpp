/*
 * Keeps one licences window per instance: present() brings an existing window to the front or
 * builds a new one around a fresh view. The static show() reaches the same code through the
 * application's shared instance. window_ is a guarded pointer, so its being null is what tells
 * present() to build.
 */
#include "Features/Settings/Views/OpenSourceLicensesWindow.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/AppWindowHosting.h"
#include "Shared/UI/Windows/ApplicationOwnedInstance.h"

namespace vx {

void OpenSourceLicensesWindow::show()
{
    shared().present();
}

OpenSourceLicensesWindow& OpenSourceLicensesWindow::shared()
{
    return applicationOwnedInstance<OpenSourceLicensesWindow>();
}

OpenSourceLicensesWindow::OpenSourceLicensesWindow(OpenSourceLicensesView::Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
{
}

OpenSourceLicensesWindow::~OpenSourceLicensesWindow()
{
    // The window has no parent to delete it, so an open one must go here; after a close the
    // guarded pointer is null and the delete does nothing.
    delete window_.data();
}

QString OpenSourceLicensesWindow::localizedTitle()
{
    return localizedText(QStringLiteral("Open Source Licenses"), AppLocale::system());
}

void OpenSourceLicensesWindow::present()
{
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QString::fromLatin1(identifier));
    // Closing destroys the window, which clears window_ and so makes the next present() build
    // again.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(localizedTitle());
    view_ = new OpenSourceLicensesView(dependencies_);
    AppWindowHosting::hostContent(window, view_, contentSize);
    window->setMinimumSize(minimumContentSize);
    window_ = window;
    AppWindowHosting::presentCentered(window, contentSize);
}

} // namespace vx
