#pragma once

#include "Features/Onboarding/UserAgreementAcceptance.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

class QWidget;

namespace vx {

class UserDefaults;
class UserAgreementView;

// Shows the user agreement as a sheet (a window-modal dialog) on the main
// window at every start until the user has accepted it, and records the
// acceptance. The sheet cannot be declined: "Agree & Continue" (Return), the
// close control (Escape) and a close by the window manager all record it and
// take the sheet down. Only the quit (the application's Ctrl+Q answers on the
// sheet and on the window it blocks) takes it down without recording, through
// closeWindow, so it comes back at the next start.
//
// What is stored, in `defaults`: "userAgreementAcceptanceRecord", the JSON
// text of a UserAgreementAcceptance, then "userAgreementAccepted" = true. No
// one else reads either key.
//
// One instance for the run, made by the composition root; main thread only.
class UserAgreementWindowPresenter final : public QObject {
    Q_OBJECT
public:
    // Gives the window the sheet is attached to once there is one; null when
    // the wait was cancelled through `token`.
    using HostWindowProvider = std::function<QCoro::Task<QWidget*>(CancellationToken token)>;

    struct Dependencies {
        std::shared_ptr<UserDefaults> defaults;
        HostWindowProvider hostWindowProvider;
        // The interface language of the sheet's texts, asked when it is built
        // and at every language change; none: the stored choice.
        std::function<AppLocale()> locale;
        // Opens a legal page in the default browser; none: the desktop's handler.
        std::function<bool(const QUrl& url)> openURL;
        LegalDocumentAddresses documents = LegalDocumentAddresses::forSettings();
    };

    static constexpr const char* acceptedKey = "userAgreementAccepted";
    static constexpr const char* acceptanceRecordKey = "userAgreementAcceptanceRecord";
    // The results a sheet ends with.
    static constexpr int agreeReturnCode = 1;
    static constexpr int closeReturnCode = 0;
    static constexpr int abortReturnCode = -1001;
    static constexpr int minimumSheetHeight = 110;

    explicit UserAgreementWindowPresenter(Dependencies dependencies, QObject* parent = nullptr);
    ~UserAgreementWindowPresenter() override;

    // Shows the sheet unless the agreement is accepted (checked first, without
    // waiting for anything) or a sheet is up already (then it is brought
    // forward). Waits for the host window; a cancelled `token` shows nothing.
    // With `preview` the sheet shows even after acceptance and records nothing.
    QCoro::Task<> presentIfNeeded(bool preview, CancellationToken token = {});

    // Takes the current sheet down with `returnCode` and records nothing; does
    // nothing without a sheet.
    void closeWindow(int returnCode);

    QDialog* sheetWindow() const { return window_.data(); }
    QWidget* hostWindow() const { return hostWindow_.data(); }
    bool isPreview() const { return isPreview_; }

    // The size the sheet gets: 380 px wide, the content's height at that
    // width rounded up, at least 110 px. Fixed while the sheet is up.
    static QSize sheetContentSize(const AppLocale& locale, const LegalDocumentAddresses& documents);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isAccepted() const;
    void bringForward();
    void showSheet(QWidget* host);
    void completeAgreement(int returnCode);
    void recordAcceptance();
    QWidget* sheetParent() const;
    void sheetDidEnd(QDialog* sheet);
    bool windowShouldClose(QDialog* sheet);
    void windowWillClose(QDialog* sheet);

    Dependencies deps_;
    bool isPreview_ = false;
    QPointer<QWidget> hostWindow_;
    QPointer<QDialog> window_;
};

} // namespace vx
