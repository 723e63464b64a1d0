/*
 * Shows a running update in one window whose widgets are built once and reworded for each stage.
 * Every show function first calls setStage(), which clears what the previous stage left, and then
 * stores its own callback and sets the bar and buttons. Clicks are interpreted by the current
 * stage_, and cancelling or postponing is done by closing the window, so closeEvent() is the one
 * place that calls the cancellation or answers Dismiss. Byte counts build up in received_ and
 * expected_ and reach the bar through updateProgress().
 */
#include "Shared/UI/Updates/UpdateStatusWindow.h"

#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Updates/UpdateWindowParts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>
#include <utility>

namespace vx {

namespace {
    constexpr int kIconSize = 64;
    constexpr int kTextColumnWidth = 320;

    // Caps the count before the signed conversion: a value above 9223372036854775807 would
    // otherwise turn negative.
    qint64 clampedBytes(quint64 bytes)
    {
        return qint64(std::min<quint64>(bytes, quint64(std::numeric_limits<qint64>::max())));
    }
} // namespace

QString UpdateStatusWindow::progressText(quint64 received, quint64 expected)
{
    if (expected == 0) {
        if (received == 0)
            return {};
        return localizedFormat(QStringLiteral("%@ downloaded"), { formatByteCount(clampedBytes(received)) });
    }
    return localizedFormat(QStringLiteral("%1$@ of %2$@"),
        { formatByteCount(clampedBytes(received)), formatByteCount(clampedBytes(expected)) });
}

// The fraction is cut off, not rounded: 1 of 3 bytes gives 333. Receiving more than expected, such
// as 12 of 10, stays at 1000, within the bar's range.
std::optional<int> UpdateStatusWindow::progressPermille(quint64 received, quint64 expected)
{
    if (expected == 0)
        return std::nullopt;
    if (received >= expected)
        return 1000;
    // In double precision: received * 1000 could pass 2^64 for huge counts.
    return int(double(received) * 1000.0 / double(expected));
}

// Leaves the headline and button texts empty; one of the show functions has to be called to give
// the window its content.
UpdateStatusWindow::UpdateStatusWindow(const QIcon& icon, QWidget* parent)
    : EscapeClosableWindow(parent, UpdateWindowParts::windowFlags())
{
    setObjectName(QStringLiteral("updateStatusWindow"));
    // Deletion follows only an accepted close. When closeEvent() ignores the event, the window and
    // its stage live on.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(UpdateWindowParts::windowTitle());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    // Ties the window to its layout's size hint, so it adapts when a stage shows or hides a
    // button, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(UpdateWindowParts::makeIconLabel(icon, kIconSize, this), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout();
    column->setSpacing(8);
    headline_ = UpdateWindowParts::makePlainLabel({}, UpdateWindowParts::headlineFont(), false, this);
    headline_->setObjectName(QStringLiteral("updateStatusHeadline"));
    headline_->setMinimumWidth(kTextColumnWidth);
    column->addWidget(headline_);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("updateStatusProgress"));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(12);
    column->addWidget(bar_);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    detail_ = UpdateWindowParts::makePlainLabel({}, UpdateWindowParts::detailFont(), false, this);
    detail_->setObjectName(QStringLiteral("updateStatusDetail"));
    detail_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(detail_, 1);
    secondary_ = new QPushButton(this);
    secondary_->setObjectName(QStringLiteral("updateStatusSecondaryButton"));
    secondary_->setAutoDefault(false);
    row->addWidget(secondary_);
    primary_ = new QPushButton(this);
    primary_->setObjectName(QStringLiteral("updateStatusPrimaryButton"));
    primary_->setAutoDefault(true);
    primary_->setDefault(true);
    row->addWidget(primary_);
    column->addLayout(row);
    layout->addLayout(column, 1);

    connect(primary_, &QPushButton::clicked, this, &UpdateStatusWindow::primaryClicked);
    connect(secondary_, &QPushButton::clicked, this, &UpdateStatusWindow::secondaryClicked);
}

UpdateStatusWindow::~UpdateStatusWindow() = default;

// Drops the previous stage's callbacks without calling them. It has to run before a show function
// stores its new callback, which would otherwise be cleared at once.
void UpdateStatusWindow::setStage(Stage stage, const QString& headline)
{
    stage_ = stage;
    installChosen_ = false;
    cancellation_ = nullptr;
    reply_ = nullptr;
    retry_ = nullptr;
    headline_->setText(headline);
    detail_->clear();
    secondary_->hide();
    // Enabled before it is focused, because Qt gives no focus to a disabled widget and the
    // previous stage may have left the button disabled.
    primary_->setEnabled(true);
    primary_->setFocus();
}

void UpdateStatusWindow::setIndeterminate(bool indeterminate)
{
    // A range of 0 to 0 is how QProgressBar shows a busy indicator; 0 to 1000 matches the
    // thousandths of progressPermille().
    if (indeterminate)
        bar_->setRange(0, 0);
    else
        bar_->setRange(0, 1000);
}

void UpdateStatusWindow::showChecking(std::function<void()> cancellation)
{
    setStage(Stage::Checking, localizedText(QStringLiteral("Checking for updates…")));
    cancellation_ = std::move(cancellation);
    setIndeterminate(true);
    primary_->setText(localizedText(QStringLiteral("Cancel")));
}

void UpdateStatusWindow::showDownloading(std::function<void()> cancellation)
{
    setStage(Stage::Downloading, localizedText(QStringLiteral("Downloading update…")));
    cancellation_ = std::move(cancellation);
    received_ = 0;
    expected_ = 0;
    primary_->setText(localizedText(QStringLiteral("Cancel")));
    // With both counts at 0 this makes the bar indeterminate and leaves the detail line empty
    // until bytes arrive.
    updateProgress();
}

void UpdateStatusWindow::setExpectedLength(quint64 expectedLength)
{
    expected_ = expectedLength;
    updateProgress();
}

void UpdateStatusWindow::addReceivedLength(quint64 length)
{
    // `length` is the size of the new piece, not a running total: pieces of 300 and 200 bytes out
    // of 1000 put the bar at 500.
    received_ += length;
    updateProgress();
}

void UpdateStatusWindow::updateProgress()
{
    // Counts that arrive in another stage are still recorded, but must not disturb that stage's
    // bar or detail line.
    if (stage_ != Stage::Downloading)
        return;
    const std::optional<int> permille = progressPermille(received_, expected_);
    setIndeterminate(!permille);
    if (permille)
        bar_->setValue(*permille);
    detail_->setText(progressText(received_, expected_));
}

void UpdateStatusWindow::showExtracting()
{
    setStage(Stage::Extracting, localizedText(QStringLiteral("Extracting update…")));
    setIndeterminate(true);
    primary_->setText(localizedText(QStringLiteral("Cancel")));
    // Extraction has no callback to call, so the button is disabled, and closeEvent() refuses to
    // close for the same reason.
    primary_->setEnabled(false);
}

void UpdateStatusWindow::showReadyToInstall(std::function<void(UpdateUserChoice)> reply)
{
    setStage(Stage::ReadyToInstall, localizedText(QStringLiteral("Ready to Install")));
    reply_ = std::move(reply);
    setIndeterminate(false);
    bar_->setValue(1000);
    secondary_->setText(localizedText(QStringLiteral("Later")));
    // setStage() hid this button; only this stage has a second choice.
    secondary_->show();
    primary_->setText(localizedText(QStringLiteral("Install and Relaunch")));
}

void UpdateStatusWindow::showInstalling(bool applicationTerminated, std::function<void()> retryTerminatingApplication)
{
    setStage(Stage::Installing, localizedText(QStringLiteral("Installing update…")));
    setIndeterminate(true);
    primary_->setText(localizedText(QStringLiteral("Install and Relaunch")));
    // The application is still running (something held its termination up):
    // the button asks it to quit again.
    if (!applicationTerminated && retryTerminatingApplication)
        retry_ = std::move(retryTerminatingApplication);
    // setStage() has cleared retry_, so the button is enabled exactly when this call supplied a
    // usable retry.
    primary_->setEnabled(static_cast<bool>(retry_));
}

void UpdateStatusWindow::primaryClicked()
{
    switch (stage_) {
    case Stage::Checking:
    case Stage::Downloading:
        // Goes through closeEvent(), so the button, the title bar and Escape all cancel in the
        // same way.
        close(); // closing cancels
        return;
    case Stage::ReadyToInstall:
        if (auto reply = std::exchange(reply_, nullptr)) {
            // The installation follows in this window; nothing more to answer
            // here, and nothing to cancel.
            installChosen_ = true;
            primary_->setEnabled(false);
            secondary_->setEnabled(false);
            // Called last, since the reply may move the window to another stage or dismiss it. By
            // then installChosen_ already makes closeEvent() refuse an ordinary close, and reply_
            // is empty, so a second click does nothing.
            reply(UpdateUserChoice::Install);
        }
        return;
    case Stage::Installing:
        if (retry_) {
            // Kept: the termination may be held up again.
            const std::function<void()> retry = retry_;
            // The local copy is called because the callback may lead to setStage() or dismiss(),
            // which would destroy retry_ while it is still running.
            retry();
        }
        return;
    case Stage::Extracting:
        return;
    }
}

void UpdateStatusWindow::secondaryClicked()
{
    if (stage_ == Stage::ReadyToInstall)
        close(); // closing answers Dismiss
}

// The callbacks are emptied first so that closeEvent() finds none to call, and dismissing_ lets
// the close through even in a busy stage.
void UpdateStatusWindow::dismiss()
{
    cancellation_ = nullptr;
    reply_ = nullptr;
    retry_ = nullptr;
    dismissing_ = true;
    close();
}

void UpdateStatusWindow::closeEvent(QCloseEvent* event)
{
    // Already closed once: the callbacks have had their turn, so a repeated close is simply
    // accepted.
    if (finished_) {
        event->accept();
        return;
    }
    // Stages that can no longer be cancelled. ReadyToInstall joins them only once Install was
    // chosen; before that, closing means Dismiss.
    const bool busy = stage_ == Stage::Extracting || stage_ == Stage::Installing
        || (stage_ == Stage::ReadyToInstall && installChosen_);
    if (busy && !dismissing_) {
        event->ignore();
        return;
    }
    // Set before the callbacks run, so that an owner asking isFinished() from inside one already
    // sees the window as gone.
    finished_ = true;
    event->accept();
    // Taken before the call: whatever the callback does next (even closing
    // this window again) finds nothing left to answer.
    if (auto cancellation = std::exchange(cancellation_, nullptr))
        cancellation();
    if (auto reply = std::exchange(reply_, nullptr))
        reply(UpdateUserChoice::Dismiss);
    retry_ = nullptr;
}

} // namespace vx
