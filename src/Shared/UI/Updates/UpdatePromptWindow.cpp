/*
 * Builds the prompt that offers a found update and turns what the user does into a single reply to
 * the owner. The constructor picks one of three variants (already downloaded, information-only,
 * ordinary offer) and lays out text, notes and buttons to match. Buttons answer through answer(),
 * while a plain close answers through closeEvent(); both check finished_ and empty reply_ before
 * calling it, which keeps the reply to one call. Links take a separate path through open(), which
 * filters them before the host sees them.
 */
#include "Shared/UI/Updates/UpdatePromptWindow.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Updates/ReleaseNotesMarkup.h"
#include "Shared/UI/Updates/UpdateReleaseNotesView.h"
#include "Shared/UI/Updates/UpdateWindowParts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace vx {

namespace {
    constexpr int kIconSize = 64;
    constexpr int kTextColumnWidth = 420;
    constexpr QSize kNotesSize { 460, 220 };

    // Turns a refused address into "no address", so callers need only one test to decide whether
    // to offer a link.
    std::optional<QUrl> openable(const std::optional<QUrl>& url)
    {
        if (url && UpdatePromptWindow::isOpenableLink(*url))
            return url;
        return std::nullopt;
    }

    QPushButton* makeButton(const QString& text, const char* name, QWidget* parent)
    {
        auto* button = new QPushButton(text, parent);
        button->setObjectName(QLatin1String(name));
        // Off for every button made here; the constructor turns it on again for the one primary
        // button, so Enter is not claimed by the others.
        button->setAutoDefault(false);
        return button;
    }
} // namespace

bool UpdatePromptWindow::isOpenableLink(const QUrl& url)
{
    return ReleaseNotesMarkup::isWebLink(url);
}

std::optional<QUrl> UpdatePromptWindow::informationURL(const AppcastItem& item)
{
    // Searches from the end, so the last "link" without a namespace decides. Only that one is
    // tried: if an http link is followed by an ftp link, the ftp one is refused, the loop stops,
    // and the release notes address is used instead of the earlier link.
    for (auto it = item.elements.crbegin(); it != item.elements.crend(); ++it) {
        if (it->namespaceURI.isEmpty() && it->name == u"link") {
            // Strict parsing rejects malformed text rather than repairing it. Trimming comes first
            // so that line breaks around the address in the feed do not make it fail.
            if (auto url = openable(QUrl(it->text.trimmed(), QUrl::StrictMode)))
                return url;
            break;
        }
    }
    return openable(item.releaseNotesURL);
}

// `item` and `state` are read only during construction; what the buttons need later is copied into
// their handlers, so the caller need not keep either alive.
UpdatePromptWindow::UpdatePromptWindow(const AppcastItem& item, const UserUpdateState& state, Host host,
    std::function<void(UpdateUserChoice)> reply, QWidget* parent)
    : EscapeClosableWindow(parent, UpdateWindowParts::windowFlags())
    , host_(std::move(host))
    , reply_(std::move(reply))
{
    setObjectName(QStringLiteral("updatePromptWindow"));
    // An accepted close also deletes the window, so it must be created with new, and a plain
    // pointer to it must not be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(UpdateWindowParts::windowTitle());

    // Any stage other than NotDownloaded counts as downloaded. That takes precedence over the
    // information-only flag, so such an update is still offered for installation.
    const bool downloaded = state.stage != UserUpdateState::NotDownloaded;
    const bool informationOnly = item.isInformationOnlyUpdate && !downloaded;
    const QString& name = host_.applicationName;
    const QString version = item.displayVersionString;

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addWidget(UpdateWindowParts::makeIconLabel(host_.icon, kIconSize, this), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout();
    column->setSpacing(8);
    auto* headline = UpdateWindowParts::makePlainLabel(downloaded
            ? localizedFormat(QStringLiteral("A new version of %@ is ready to install!"), { name })
            : localizedFormat(QStringLiteral("A new version of %@ is available!"), { name }),
        UpdateWindowParts::headlineFont(), true, this);
    headline->setObjectName(QStringLiteral("updatePromptHeadline"));
    column->addWidget(headline);

    QString message;
    if (downloaded)
        message = localizedFormat(QStringLiteral("%1$@ %2$@ has been downloaded and is ready to use! Would you like to "
                                                 "install it and relaunch %1$@ now?"),
            { name, version });
    else if (informationOnly)
        message = localizedFormat(
            QStringLiteral("%1$@ %2$@ is now available—you have %3$@."), { name, version, host_.runningVersion });
    else
        message = localizedFormat(
            QStringLiteral("%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?"),
            { name, version, host_.runningVersion });
    auto* messageLabel = UpdateWindowParts::makePlainLabel(message, UpdateWindowParts::bodyFont(), true, this);
    messageLabel->setObjectName(QStringLiteral("updatePromptMessage"));
    messageLabel->setMinimumWidth(kTextColumnWidth);
    column->addWidget(messageLabel);

    const std::optional<QUrl> learnMoreURL = informationOnly ? informationURL(item) : std::nullopt;
    // Compared with learnMoreURL below: when "Learn More…" has fallen back to the release notes
    // address, both are equal and the separate notes button is left out. For an update that can be
    // installed learnMoreURL is empty, so an openable notes address always gets its button.
    const std::optional<QUrl> notesURL = openable(item.releaseNotesURL);
    // A description of nothing but whitespace counts as none: releaseNotes_ stays null and the
    // link button is considered instead.
    if (!item.itemDescription.trimmed().isEmpty()) {
        column->addSpacing(4);
        QFont notesTitleFont = UpdateWindowParts::bodyFont();
        notesTitleFont.setWeight(QFont::DemiBold);
        column->addWidget(UpdateWindowParts::makePlainLabel(
            localizedText(QStringLiteral("Release Notes")), notesTitleFont, false, this));
        releaseNotes_ = new UpdateReleaseNotesView(this);
        releaseNotes_->setMinimumSize(kNotesSize);
        releaseNotes_->setNotes(item.itemDescription);
        connect(releaseNotes_, &UpdateReleaseNotesView::linkActivated, this, &UpdatePromptWindow::open);
        column->addWidget(releaseNotes_, 1);
    } else if (notesURL && notesURL != learnMoreURL) {
        auto* viewNotes
            = makeButton(localizedText(QStringLiteral("View release notes")), "viewReleaseNotesButton", this);
        viewNotes->setFlat(true);
        viewNotes->setCursor(Qt::PointingHandCursor);
        viewNotes->setStyleSheet(
            QStringLiteral("QPushButton { color: palette(link); border: none; padding: 0; "
                           "text-align: left; } QPushButton:hover { text-decoration: underline; }"));
        viewNotes->setFont(UpdateWindowParts::bodyFont());
        // The address is captured by value because notesURL ends with the constructor, long before
        // a click.
        connect(viewNotes, &QPushButton::clicked, this, [this, url = *notesURL] { open(url); });
        column->addWidget(viewNotes, 0, Qt::AlignLeft);
    }
    // Without the notes view nothing else takes up spare height, so a stretch keeps the buttons at
    // the bottom.
    if (!releaseNotes_)
        column->addStretch(1);

    column->addSpacing(8);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    auto* skip = makeButton(localizedText(QStringLiteral("Skip This Version")), "skipButton", this);
    connect(skip, &QPushButton::clicked, this, [this] { answer(UpdateUserChoice::Skip); });
    buttons->addWidget(skip);
    buttons->addStretch(1);
    auto* later = makeButton(localizedText(QStringLiteral("Remind Me Later")), "remindLaterButton", this);
    connect(later, &QPushButton::clicked, this, [this] { answer(UpdateUserChoice::Dismiss); });
    buttons->addWidget(later);

    // The fallback default: an information-only update with no openable page gets no third button,
    // and Enter then means "Remind Me Later".
    QPushButton* primary = later;
    if (informationOnly) {
        if (learnMoreURL) {
            primary = makeButton(localizedText(QStringLiteral("Learn More…")), "learnMoreButton", this);
            connect(primary, &QPushButton::clicked, this, [this, url = *learnMoreURL] {
                // The page is opened before answering, since answer() closes the window and hands
                // control back to the owner.
                open(url);
                answer(UpdateUserChoice::Dismiss);
            });
            buttons->addWidget(primary);
        }
    } else {
        primary = makeButton(downloaded ? localizedText(QStringLiteral("Install and Relaunch"))
                                        : localizedText(QStringLiteral("Install Update")),
            "installButton", this);
        connect(primary, &QPushButton::clicked, this, [this] { answer(UpdateUserChoice::Install); });
        buttons->addWidget(primary);
    }
    primary->setAutoDefault(true);
    primary->setDefault(true);
    primary->setFocus();
    column->addLayout(buttons);
    layout->addLayout(column, 1);

    if (releaseNotes_)
        resize(620, 440);
    else
        resize(sizeHint());
}

UpdatePromptWindow::~UpdatePromptWindow() = default;

// Links clicked in the notes arrive here unfiltered, so the check is made at this last step for
// every source. An unset openURL is skipped, as calling an empty std::function would throw.
void UpdatePromptWindow::open(const QUrl& url)
{
    if (isOpenableLink(url) && host_.openURL)
        host_.openURL(url);
}

void UpdatePromptWindow::answer(UpdateUserChoice choice)
{
    if (finished_)
        return;
    // Set before close(), because close() runs closeEvent(), which would otherwise send Dismiss
    // ahead of the chosen answer. The reply is moved out to a local and called last, so a callback
    // that closes the window again finds nothing left to answer.
    finished_ = true;
    auto reply = std::exchange(reply_, nullptr);
    close();
    if (reply)
        reply(choice);
}

void UpdatePromptWindow::dismiss()
{
    // With finished_ already set, closeEvent() accepts the close and returns without replying.
    finished_ = true;
    reply_ = nullptr;
    close();
}

// Reached by every close. After answer() or dismiss() it only accepts the event; otherwise the
// user closed the window, which counts as Dismiss.
void UpdatePromptWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (finished_)
        return;
    finished_ = true;
    if (auto reply = std::exchange(reply_, nullptr))
        reply(UpdateUserChoice::Dismiss);
}

} // namespace vx
