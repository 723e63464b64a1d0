/*
 * Shows an activity page with a loading and a failure overlay in the same grid cell, driven by a
 * single page state. The web view reports states through its sink to setState(), which passes the
 * state back to the view, switches the overlays through applyState() and then emits
 * stateChanged(). retry() restarts the cycle under the next attempt number.
 */
#include "Features/Sidebar/Views/SidebarActivityDetailsContent.h"

#include "Features/Sidebar/Views/SidebarActivityWebView.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/ExternalUrlOpening.h"
#include "Shared/UI/Indicators/ActivityIndicators.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vx {

namespace {

    constexpr int kFailedSpacing = 12;
    constexpr int kFailedPadding = 24;

    QWidget* makeOverlay(QWidget* parent)
    {
        auto* overlay = new QWidget(parent);
        // A plain child widget paints no background of its own; filled, the overlay hides the page
        // beneath it.
        overlay->setAutoFillBackground(true);
        overlay->setBackgroundRole(QPalette::Window);
        return overlay;
    }

} // namespace

SidebarActivityDetailsContent::SidebarActivityDetailsContent(const QUrl& url, QWidget* webViewWidget, QWidget* parent)
    : QWidget(parent)
    , url_(url)
    , webViewWidget_(webViewWidget)
    , webView_(qobject_cast<SidebarActivityWebView*>(webViewWidget))
{
    // Precondition: the widget also implements the web view interface. webView_ and webViewWidget_
    // point to the same object.
    Q_ASSERT(webView_);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // One cell: the web view underneath, the overlays over it (the later on top).
    webViewWidget_->setParent(this);
    layout->addWidget(webViewWidget_, 0, 0);

    loadingOverlay_ = makeOverlay(this);
    auto* loadingLayout = new QVBoxLayout(loadingOverlay_);
    loadingLayout->addStretch();
    auto* spinner = new VXLoadingIndicator(24, loadingOverlay_);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* loadingLabel = new QLabel(localizedText(QStringLiteral("Loading…")), loadingOverlay_);
    loadingLabel->setTextFormat(Qt::PlainText);
    loadingLabel->setAlignment(Qt::AlignCenter);
    loadingLayout->addWidget(loadingLabel, 0, Qt::AlignHCenter);
    loadingLayout->addStretch();
    loadingOverlay_->setAccessibleName(loadingLabel->text());
    layout->addWidget(loadingOverlay_, 0, 0);

    failedOverlay_ = makeOverlay(this);
    auto* failedLayout = new QVBoxLayout(failedOverlay_);
    failedLayout->setContentsMargins(kFailedPadding, kFailedPadding, kFailedPadding, kFailedPadding);
    failedLayout->setSpacing(kFailedSpacing);
    failedLayout->addStretch();
    auto* failedLabel
        = new QLabel(localizedText(QStringLiteral("Unable to load this page. Please try again.")), failedOverlay_);
    failedLabel->setTextFormat(Qt::PlainText);
    failedLabel->setAlignment(Qt::AlignCenter);
    failedLabel->setWordWrap(true);
    failedLayout->addWidget(failedLabel);
    retryButton_ = new QPushButton(localizedText(QStringLiteral("Retry")), failedOverlay_);
    // The default button; Return and Enter press it (a plain widget has no
    // dialog to do that for it).
    retryButton_->setDefault(true);
    failedLayout->addWidget(retryButton_, 0, Qt::AlignHCenter);
    failedLayout->addStretch();
    for (const QKeySequence& key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }) {
        // The shortcuts belong to the overlay, so although they cover the whole window they work
        // only while it is visible.
        auto* shortcut = new QShortcut(key, failedOverlay_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, retryButton_, &QPushButton::animateClick);
    }
    connect(retryButton_, &QPushButton::clicked, this, &SidebarActivityDetailsContent::retry);
    layout->addWidget(failedOverlay_, 0, 0);

    // Opener and sink are in place before update() starts the load, so that no link or state
    // report is missed. applyState() is called directly, since state_ is already Loading and
    // setState() would return at once.
    webView_->setBrowserOpener(&SidebarActivityDetailsContent::openInBrowser);
    webView_->setStateSink([this](SidebarActivityPageState state) { setState(state); });
    applyState();
    webView_->update(url_, attempt_);
}

void SidebarActivityDetailsContent::retry()
{
    // Comes before update(), so that a state reported from inside that call is not overwritten by
    // Loading. When the state is Loading already, this line changes nothing, but the page is still
    // asked for again with the next number.
    setState(SidebarActivityPageState::Loading);
    ++attempt_;
    webView_->update(url_, attempt_);
}

// Static because the window presenter also uses it when there is no content.
void SidebarActivityDetailsContent::openInBrowser(const QUrl& url)
{
    if (!openExternalUrl(url))
        LogManager::warning(QStringLiteral("[Sidebar] Sidebar activity details link open failed"), LogCategory::Ui);
}

void SidebarActivityDetailsContent::setState(SidebarActivityPageState state)
{
    if (state_ == state)
        return;
    // Stored before the calls below, so that a report of the same state from within them ends at
    // the check above.
    state_ = state;
    webView_->setPageState(state);
    applyState();
    emit stateChanged(state);
}

void SidebarActivityDetailsContent::applyState()
{
    const bool loaded = state_ == SidebarActivityPageState::Loaded;
    // Until the page has loaded the web view takes no input and is out of the
    // keyboard's reach (the overlay covers it).
    webViewWidget_->setAttribute(Qt::WA_TransparentForMouseEvents, !loaded);
    webViewWidget_->setEnabled(loaded);
    loadingOverlay_->setVisible(state_ == SidebarActivityPageState::Loading);
    failedOverlay_->setVisible(state_ == SidebarActivityPageState::Failed);
    // Needs the overlay shown first; the web view has just been disabled and cannot hold the
    // keyboard focus.
    if (state_ == SidebarActivityPageState::Failed)
        retryButton_->setFocus();
}

} // namespace vx
