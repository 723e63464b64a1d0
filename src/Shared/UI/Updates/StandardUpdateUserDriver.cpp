#include "Shared/UI/Updates/StandardUpdateUserDriver.h"

#include "Shared/Config/AppBrand.h"
#include "Shared/Persistence/DatabaseAppVersion.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/ExternalUrlOpening.h"
#include "Shared/UI/Updates/UpdatePromptWindow.h"
#include "Shared/UI/Updates/UpdateStatusWindow.h"
#include "Shared/UI/Updates/UpdateWindowParts.h"
#include "Shared/UI/Windows/AppWindowHosting.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>

#include <memory>
#include <utility>

namespace vx {

namespace {
    constexpr int kAlertIconSize = 64;
    constexpr int kAlertTextWidth = 320;
    constexpr QSize kAlertFallbackSize { 440, 160 };

    // A message box settles its size over its first turns on screen (its
    // labels wrap to the width it picks): each change of size centres it
    // again. Nothing else resizes an alert; the user cannot.
    class KeepCentred final : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Resize)
                if (auto* window = qobject_cast<QWidget*>(watched); window && window->isVisible())
                    AppWindowHosting::scheduleCentering(window, static_cast<QResizeEvent*>(event)->size());
            return false;
        }
    };

    // Holds a callback that may run once; later calls do nothing.
    template <typename... Args> auto once(std::function<void(Args...)> callback)
    {
        auto holder = std::make_shared<std::function<void(Args...)>>(std::move(callback));
        return [holder](Args... args) {
            if (auto call = std::exchange(*holder, nullptr))
                call(args...);
        };
    }
} // namespace

StandardUpdateUserDriver::Host StandardUpdateUserDriver::hostOf(const InfoBundle& bundle)
{
    return Host { AppBrand::displayName(bundle), DatabaseAppVersion::current(bundle).marketingVersion, QIcon(),
        [](const QUrl& url) { openExternalUrl(url); } };
}

StandardUpdateUserDriver::StandardUpdateUserDriver(Host host, QObject* parent)
    : QObject(parent)
    , host_(std::move(host))
{
    if (!host_.openURL)
        host_.openURL = [](const QUrl& url) { openExternalUrl(url); };
}

StandardUpdateUserDriver::~StandardUpdateUserDriver()
{
    dismissUpdateInstallation();
    if (alert_) {
        QMessageBox* box = alert_;
        box->disconnect(this);
        box->hide();
        box->deleteLater();
    }
}

UpdatePromptWindow* StandardUpdateUserDriver::promptWindow() const
{
    return prompt_ && !prompt_->isFinished() ? prompt_.data() : nullptr;
}

UpdateStatusWindow* StandardUpdateUserDriver::statusWindow() const
{
    return status_ && !status_->isFinished() ? status_.data() : nullptr;
}

QMessageBox* StandardUpdateUserDriver::alert() const
{
    return alert_.data();
}

UpdateStatusWindow& StandardUpdateUserDriver::presentStatusWindow()
{
    if (UpdateStatusWindow* open = statusWindow())
        return *open;
    status_ = new UpdateStatusWindow(host_.icon);
    AppWindowHosting::presentCentered(status_, status_->sizeHint());
    return *status_;
}

void StandardUpdateUserDriver::closeStatusWindow()
{
    if (status_)
        status_->dismiss();
    status_ = nullptr;
}

void StandardUpdateUserDriver::closePrompt()
{
    // Still owed an answer: closing answers Dismiss.
    if (prompt_)
        prompt_->close();
    prompt_ = nullptr;
}

void StandardUpdateUserDriver::closeAlert()
{
    // Closing acknowledges.
    if (alert_)
        alert_->close();
    alert_ = nullptr;
}

void StandardUpdateUserDriver::showUserInitiatedUpdateCheck(std::function<void()> cancellation)
{
    presentStatusWindow().showChecking(std::move(cancellation));
}

void StandardUpdateUserDriver::showUpdateFound(
    const AppcastItem& item, const UserUpdateState& state, std::function<void(UpdateUserChoice)> reply)
{
    closeStatusWindow();
    closePrompt();
    prompt_ = new UpdatePromptWindow(item, state,
        UpdatePromptWindow::Host { host_.applicationName, host_.runningVersion, host_.icon, host_.openURL },
        once(std::move(reply)));
    AppWindowHosting::presentCentered(prompt_, prompt_->size());
}

void StandardUpdateUserDriver::showAlert(
    const QString& title, const QString& message, std::function<void()> acknowledgement)
{
    closeStatusWindow();
    closeAlert();
    auto* box = new QMessageBox();
    box->setObjectName(QStringLiteral("updateAlert"));
    box->setWindowTitle(UpdateWindowParts::windowTitle());
    box->setIconPixmap(UpdateWindowParts::iconPixmap(host_.icon, kAlertIconSize));
    // The message may carry a server's words: never read as markup.
    setPlainMessageBoxText(*box, title, message);
    // The look of the other update windows: a bold headline over the message,
    // and room for a sentence or two per line.
    if (auto* headline = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        headline->setFont(UpdateWindowParts::headlineFont());
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setFont(UpdateWindowParts::bodyFont());
        informative->setMinimumWidth(kAlertTextWidth);
    }
    QPushButton* ok = box->addButton(localizedText(QStringLiteral("OK")), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    box->setWindowModality(Qt::NonModal);
    // The button, Escape and the close button all end in finished(), once.
    connect(box, &QDialog::finished, this, [box, acknowledge = once(std::move(acknowledgement))] {
        box->deleteLater();
        acknowledge();
    });
    alert_ = box;
    box->installEventFilter(new KeepCentred(box));
    AppWindowHosting::center(box, nullptr, kAlertFallbackSize);
    box->show();
    box->raise();
    box->activateWindow();
    // Shown, the box has its size: below 120 px high the placement would
    // take the fallback instead, so the size itself is the fallback.
    AppWindowHosting::scheduleCentering(box, box->size());
}

void StandardUpdateUserDriver::showUpdateNotFound(const UpdateError&, std::function<void()> acknowledgement)
{
    showAlert(localizedText(QStringLiteral("You’re up to date!")),
        localizedFormat(QStringLiteral("%1$@ %2$@ is currently the newest version available."),
            { host_.applicationName, host_.runningVersion }),
        std::move(acknowledgement));
}

void StandardUpdateUserDriver::showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement)
{
    if (error.isCancellation()) {
        closeStatusWindow();
        if (acknowledgement)
            acknowledgement();
        return;
    }
    // A feed that could not be read says why in the log; the user reads it in
    // their own language.
    QString message = error.description.trimmed();
    if (message.isEmpty()
        || (error.domain == UpdateError::Domain::Updater && error.code == UpdateError::UpdaterCode::AppcastError))
        message = localizedText(
            QStringLiteral("An error occurred in retrieving update information. Please try again later."));
    showAlert(localizedText(QStringLiteral("Update Error!")), message, std::move(acknowledgement));
}

void StandardUpdateUserDriver::showDownloadInitiated(std::function<void()> cancellation)
{
    presentStatusWindow().showDownloading(std::move(cancellation));
}

void StandardUpdateUserDriver::showDownloadDidReceiveExpectedContentLength(quint64 expectedContentLength)
{
    if (UpdateStatusWindow* open = statusWindow())
        open->setExpectedLength(expectedContentLength);
}

void StandardUpdateUserDriver::showDownloadDidReceiveData(quint64 length)
{
    if (UpdateStatusWindow* open = statusWindow())
        open->addReceivedLength(length);
}

void StandardUpdateUserDriver::showDownloadDidStartExtractingUpdate()
{
    presentStatusWindow().showExtracting();
}

void StandardUpdateUserDriver::showReadyToInstallAndRelaunch(std::function<void(UpdateUserChoice)> reply)
{
    presentStatusWindow().showReadyToInstall(once(std::move(reply)));
}

void StandardUpdateUserDriver::showInstallingUpdate(
    bool applicationTerminated, std::function<void()> retryTerminatingApplication)
{
    presentStatusWindow().showInstalling(applicationTerminated, std::move(retryTerminatingApplication));
}

void StandardUpdateUserDriver::dismissUpdateInstallation()
{
    closeStatusWindow();
    if (prompt_)
        prompt_->dismiss();
    prompt_ = nullptr;
    // An open alert stays until the user has read it; its acknowledgement
    // still follows.
}

} // namespace vx
