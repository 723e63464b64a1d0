/*
 * Puts the user agreement up as a window-modal sheet and takes it down again, storing the
 * acceptance on the way. presentIfNeeded decides whether a sheet is due and waits for a host
 * window, then showSheet builds the dialog. The buttons of the view end it through
 * completeAgreement, while a close or hide of the dialog itself arrives in eventFilter. window_ is
 * the shared state: closeWindow and windowShouldClose clear it before done(), so the events and
 * the signal that follow no longer match a current sheet.
 */
#include "Features/Onboarding/UserAgreementWindowPresenter.h"

#include "Features/Onboarding/UserAgreementView.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/AppWindowHosting.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLayout>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[App]");

    // The sheet's window. Keys the content did not take stay here: a dialog
    // would otherwise reject itself on Escape, which is no way out of this
    // sheet, and Return has no default push button to find.
    class UserAgreementSheet final : public QDialog {
    public:
        UserAgreementSheet(QWidget* host, UserAgreementView* view)
            : QDialog(host, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
            , view_(view)
        {
        }

    protected:
        void keyPressEvent(QKeyEvent* event) override
        {
            const int key = event->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                QCoreApplication::sendEvent(view_, event);
                return;
            }
            QDialog::keyPressEvent(event);
        }

    private:
        UserAgreementView* view_;
    };

} // namespace

UserAgreementWindowPresenter::UserAgreementWindowPresenter(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
{
    if (!deps_.locale)
        deps_.locale = [] { return AppLanguagePreference::current().locale(); };
}

UserAgreementWindowPresenter::~UserAgreementWindowPresenter()
{
    // Deleting the sheet hides it, and the filter would answer that hide with windowWillClose in
    // the middle of the destruction. window_ is null when the host has already deleted its child
    // sheet, and deleting null does nothing.
    if (window_)
        window_->removeEventFilter(this);
    delete window_.data();
}

bool UserAgreementWindowPresenter::isAccepted() const
{
    return deps_.defaults && deps_.defaults->value(QString::fromLatin1(acceptedKey), false).toBool();
}

QCoro::Task<> UserAgreementWindowPresenter::presentIfNeeded(bool preview, CancellationToken token)
{
    if (token.isCancelled())
        co_return;
    if (window_) {
        bringForward();
        co_return;
    }
    if (!preview && isAccepted())
        co_return;

    // The presenter can be destroyed while the coroutine waits, so after the co_await no member is
    // touched until self has been tested.
    QPointer<UserAgreementWindowPresenter> self(this);
    QWidget* host = deps_.hostWindowProvider ? co_await deps_.hostWindowProvider(token) : nullptr;
    if (!self || !host)
        co_return;
    // Everything may have changed during the wait.
    if (token.isCancelled())
        co_return;
    // Two calls can wait at the same time: the first to resume puts the sheet up, and the second
    // finds it here and only brings it forward.
    if (self->window_) {
        self->bringForward();
        co_return;
    }
    if (!preview && self->isAccepted())
        co_return;

    // Set only once a new sheet is certain. A preview asked for while a real sheet is up returns
    // earlier, so that sheet still records.
    self->isPreview_ = preview;
    LogManager::info(kTag + QStringLiteral(" Presenting user agreement sheet"), LogCategory::App);
    self->showSheet(host);
}

QSize UserAgreementWindowPresenter::sheetContentSize(const AppLocale& locale, const LegalDocumentAddresses& documents)
{
    UserAgreementView::Dependencies measured;
    measured.locale = [locale] { return locale; };
    measured.openURL = [](const QUrl&) { return false; };
    measured.documents = documents;
    // A throwaway view, never shown, is laid out just to be measured: a content height of 96 gives
    // 380 x 110, one of 240 gives 380 x 240.
    UserAgreementView view(std::move(measured));
    view.ensurePolished();
    view.layout()->activate();
    const int height = std::max(minimumSheetHeight, int(std::ceil(double(view.fittingHeight()))));
    return { UserAgreementView::kWidth, height };
}

void UserAgreementWindowPresenter::showSheet(QWidget* host)
{
    const AppLocale locale = deps_.locale();
    const QSize size = sheetContentSize(locale, deps_.documents);

    QPointer<UserAgreementWindowPresenter> self(this);
    UserAgreementView::Dependencies content;
    // closeWindow leaves the sheet to deleteLater, so the view may outlive the presenter for a
    // moment; the guarded pointer makes a late call do nothing.
    content.onAgree = [self] {
        if (self)
            self->completeAgreement(agreeReturnCode);
    };
    content.onClose = [self] {
        if (self)
            self->completeAgreement(closeReturnCode);
    };
    // The content follows the language setting from here on; the sheet keeps
    // the size measured now.
    content.locale = deps_.locale;
    content.openURL = deps_.openURL;
    content.documents = deps_.documents;
    auto* view = new UserAgreementView(std::move(content));

    auto* sheet = new UserAgreementSheet(host, view);
    sheet->setObjectName(QStringLiteral("user-agreement"));
    sheet->setWindowTitle(localizedText(QStringLiteral("User Agreement"), locale));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setSizeGripEnabled(false);
    AppWindowHosting::hostContent(sheet, view, size);
    sheet->setFixedSize(size);
    sheet->setFocusProxy(view);
    sheet->installEventFilter(this);
    connect(sheet, &QDialog::finished, this, [this, sheet] { sheetDidEnd(sheet); });

    hostWindow_ = host;
    window_ = sheet;
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
    view->setFocus(Qt::OtherFocusReason);
}

void UserAgreementWindowPresenter::bringForward()
{
    if (hostWindow_) {
        hostWindow_->raise();
        hostWindow_->activateWindow();
    }
    if (window_) {
        window_->raise();
        window_->activateWindow();
    }
}

void UserAgreementWindowPresenter::completeAgreement(int returnCode)
{
    // A second call for a sheet already ended, such as a repeated click, stops here, so the record
    // is not rewritten with a later time.
    if (!window_)
        return;
    recordAcceptance();
    closeWindow(returnCode);
}

void UserAgreementWindowPresenter::recordAcceptance()
{
    if (isPreview_ || !deps_.defaults)
        return;
    const UserAgreementAcceptance record
        = UserAgreementAcceptance::make(deps_.documents, QDateTime::currentDateTimeUtc());
    // When the record cannot be encoded the flag is not written either, so the sheet comes back at
    // the next start.
    const std::optional<QByteArray> json = record.encoded();
    if (!json)
        return;
    // The record first, then the flag; written out at once, since the
    // process ends without a last save.
    deps_.defaults->setValues(
        { { QString::fromLatin1(acceptanceRecordKey), *json }, { QString::fromLatin1(acceptedKey), true } });
    deps_.defaults->sync();
}

QWidget* UserAgreementWindowPresenter::sheetParent() const
{
    if (window_ && window_->parentWidget())
        return window_->parentWidget();
    return hostWindow_.data();
}

void UserAgreementWindowPresenter::closeWindow(int returnCode)
{
    if (!window_)
        return;
    QWidget* parent = sheetParent();
    QDialog* sheet = window_.data();
    // State and filter go before done(): it hides the sheet, and with window_ still set that hide
    // would reach windowWillClose as if someone else had taken the sheet down.
    window_ = nullptr;
    hostWindow_ = nullptr;
    sheet->removeEventFilter(this);
    if (parent)
        sheet->done(returnCode);
    else
        sheet->close();
    // Deferred, because this can run inside the click handler of a button in the sheet.
    sheet->deleteLater();
}

void UserAgreementWindowPresenter::sheetDidEnd(QDialog* sheet)
{
    if (window_ == sheet) {
        window_ = nullptr;
        hostWindow_ = nullptr;
    }
}

// Answers a close request for the current sheet: false means the sheet has been ended here with
// closeReturnCode and the close event is to be dropped, true lets the event run on.
bool UserAgreementWindowPresenter::windowShouldClose(QDialog* sheet)
{
    if (sheet != window_)
        return true;
    recordAcceptance();
    QWidget* parent = sheetParent();
    if (!parent)
        return true; // the close goes ahead; windowWillClose clears the state
    window_ = nullptr;
    hostWindow_ = nullptr;
    sheet->removeEventFilter(this);
    sheet->done(closeReturnCode);
    sheet->deleteLater();
    return false;
}

// Cleans up after a hide this presenter did not start. setResult stores the code but, unlike
// done(), emits no finished signal.
void UserAgreementWindowPresenter::windowWillClose(QDialog* sheet)
{
    if (sheet != window_)
        return;
    const bool attached = sheet->parentWidget() != nullptr;
    window_ = nullptr;
    hostWindow_ = nullptr;
    sheet->removeEventFilter(this);
    if (attached)
        sheet->setResult(abortReturnCode);
    sheet->deleteLater();
}

bool UserAgreementWindowPresenter::eventFilter(QObject* watched, QEvent* event)
{
    auto* sheet = qobject_cast<QDialog*>(watched);
    if (!sheet || sheet != window_)
        return false;
    if (event->type() == QEvent::Close) {
        if (!windowShouldClose(sheet)) {
            // QWidget::close() reads the accepted flag, so swallowing the event alone would still
            // close the sheet.
            event->ignore();
            return true;
        }
        return false;
    }
    // Hidden by anyone but this presenter (not along with its host, not by the
    // window manager): the sheet is gone, nothing is recorded.
    if (event->type() == QEvent::Hide && !event->spontaneous() && sheet->isHidden())
        windowWillClose(sheet);
    return false;
}

} // namespace vx
