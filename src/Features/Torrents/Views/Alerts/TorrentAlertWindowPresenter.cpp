/*
 * Turns a store alert into a warning box and shows it in one of two ways. The window provider is
 * asked anew for each alert: with a window the box opens attached to it and presentAlert() returns
 * at once, without one it goes through the modal runner. Both ways first leave a breadcrumb that
 * names the mode.
 */
#include "Features/Torrents/Views/Alerts/TorrentAlertWindowPresenter.h"

#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/ApplicationModalDialog.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace vx {

namespace {
    QWidget* frontWindow()
    {
        if (QWidget* active = QApplication::activeWindow())
            return active;
        // Without an active window, for example while another application has the focus, a visible
        // main window is taken. Hidden ones are passed over, since a box attached to them would
        // have nothing to sit on.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    void addBreadcrumb(const QString& message, const QString& category, const QVariantMap& data)
    {
        CrashReporting::breadcrumbs().addBreadcrumb(message, category, data, CrashReportLevel::Info);
    }
} // namespace

// Empty functions are replaced here, so later calls need no check.
TorrentAlertWindowPresenter::TorrentAlertWindowPresenter(WindowProvider windowProvider, ModalRunner modalRunner)
    : windowProvider_(windowProvider ? std::move(windowProvider) : WindowProvider(frontWindow))
    , modalRunner_(modalRunner ? std::move(modalRunner) : ModalRunner([](QMessageBox& box) { box.exec(); }))
{
}

QMessageBox* TorrentAlertWindowPresenter::makeMessageBox(const TorrentStoreAlert& alert, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(alert.title);
    // The message carries a task name from outside: never read it as markup.
    setPlainMessageBoxText(*box, alert.title, alert.message);
    box->addButton(localizedText(QStringLiteral("OK")), QMessageBox::AcceptRole);
    return box;
}

void TorrentAlertWindowPresenter::presentAlert(const TorrentStoreAlert& alert)
{
    QWidget* window = windowProvider_();
    const QString mode = window ? QStringLiteral("sheet") : QStringLiteral("modal");
    addBreadcrumb(alert.presentedBreadcrumb, QStringLiteral("ui.alert"), { { QStringLiteral("mode"), mode } });
    QMessageBox* box = makeMessageBox(alert, window);
    if (window) {
        // open() doesn't wait for the answer, so the box has to delete itself once closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
        return;
    }
    runApplicationModal(*box, alert.modalReason, {}, [this, box](QDialog&) { modalRunner_(*box); });
    // This box has no parent and isn't set to delete on close, so it is released here, after the
    // run.
    box->deleteLater();
}

} // namespace vx
