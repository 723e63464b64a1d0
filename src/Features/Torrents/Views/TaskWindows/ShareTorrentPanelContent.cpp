/*
 * Shows a share message above a link and copies either the link alone or the message with the link
 * to the clipboard. The constructor builds the layout once around two texts that do not change
 * afterwards, then calls retranslate and applyAppearance, which changeEvent calls again when the
 * language or the palette changes. Both copy buttons end in the private copy method, which
 * replaces the clipboard, reports the event if a callback was given and then shows a toast. The
 * boxes look up their colours at each paint, while the titles get theirs as a palette from
 * applyAppearance.
 */
#include "Features/Torrents/Views/TaskWindows/ShareTorrentPanelContent.h"

#include "Features/Torrents/Views/AddTorrent/AddTorrentColors.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheetParts.h"
#include "Features/Torrents/Views/TaskList/TorrentRowController.h"
#include "Features/Torrents/Views/TaskWindows/TaskWindowPieces.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vx {

namespace {

    // A rounded box behind a section's content.
    class SectionBox : public QWidget {
    public:
        SectionBox(ColorResource fill, ColorResource stroke, QWidget* parent = nullptr)
            : QWidget(parent)
            , fill_(fill)
            , stroke_(stroke)
        {
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            // The 1-wide outline is centred on the path, so half a pixel of inset on each side
            // keeps it inside the widget: a box 100 wide gets a path from 0.5 to 99.5 and a line
            // covering 0 to 100.
            shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            painter.fillPath(shape, assetColor(fill_));
            painter.setPen(QPen(assetColor(stroke_), 1));
            painter.drawPath(shape);
        }

    private:
        ColorResource fill_;
        ColorResource stroke_;
    };

    // The copy symbol in a 16 x 16 frame; not focusable.
    class CopyLinkButton : public QAbstractButton {
    public:
        explicit CopyLinkButton(QWidget* parent = nullptr)
            : QAbstractButton(parent)
        {
            setFixedSize(16, 16);
            setFocusPolicy(Qt::NoFocus);
            setCursor(Qt::PointingHandCursor);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            // Disabled wins over pressed: 0.35 when disabled, otherwise 0.6 while held down and
            // 1.0 at rest.
            painter.setOpacity(isEnabled() ? (isDown() ? 0.6 : 1.0) : 0.35);
            AddTorrentSheetParts::paintSymbol(painter, QRectF(rect()), QStringLiteral("share_copy_icon"), QSize(14, 15),
                addTorrentTextColor(), devicePixelRatioF());
        }
    };

    // Returns the label without text or colour, since both can change later; retranslate and
    // applyAppearance fill them in.
    QLabel* sectionTitle(QWidget* parent)
    {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setFont(AddTorrentSheetParts::font(11, QFont::Medium));
        return label;
    }

} // namespace

ShareTorrentPanelContent::ShareTorrentPanelContent(
    QString shareMessage, QString shareLink, LogEvent logEvent, QWidget* parent)
    : QWidget(parent)
    , shareMessage_(std::move(shareMessage))
    , shareLink_(std::move(shareLink))
    , logEvent_(std::move(logEvent))
    , messageTitle_(sectionTitle(this))
    , linkTitle_(sectionTitle(this))
    , copyButton_(new TaskWindowFilledButton(this))
    , copyLinkButton_(new CopyLinkButton(this))
{
    setObjectName(QStringLiteral("ShareTorrentPanelContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);

    // Message: a scrolling box that takes the free height.
    auto* messageSection = new QVBoxLayout;
    messageSection->setSpacing(8);
    messageSection->addWidget(messageTitle_);
    auto* messageBox = new SectionBox(ColorResource::Background, ColorResource::Primary100, this);
    auto* boxLayout = new QVBoxLayout(messageBox);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(messageBox);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No bar is drawn and the text wraps to the width, so a long message scrolls vertically
    // without any visible control.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* message = new QLabel(scroll);
    message->setObjectName(QStringLiteral("ShareMessage"));
    makeLabelPlainText(*message);
    message->setText(shareMessage_);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // These 7 and the box layout's 1 put the text 8 from the box's edge; the 1 also keeps the
    // scroll area off the painted outline.
    message->setContentsMargins(7, 7, 7, 7);
    message->setFont(AddTorrentSheetParts::font(11, QFont::Normal));
    message->setAutoFillBackground(false);
    scroll->setWidget(message);
    boxLayout->addWidget(scroll);
    messageSection->addWidget(messageBox, 1);
    column->addLayout(messageSection, 1);

    // Link: one line, cut at the end, with the copy symbol beside it.
    auto* linkSection = new QVBoxLayout;
    linkSection->setSpacing(8);
    linkSection->addWidget(linkTitle_);
    auto* linkRow = new SectionBox(ColorResource::Gray10, ColorResource::Gray20, this);
    linkRow->setFixedHeight(32);
    auto* linkLayout = new QHBoxLayout(linkRow);
    linkLayout->setContentsMargins(8, 0, 8, 0);
    linkLayout->setSpacing(6);
    // Made without a parent; adding it to linkLayout hands it to linkRow, which then owns it.
    auto* link = new AddTorrentSheetText(11, QFont::Normal, AddTorrentSheetParts::asset(ColorResource::Gray60));
    link->setObjectName(QStringLiteral("ShareLink"));
    link->setStretches(true);
    link->setText(shareLink_);
    linkLayout->addWidget(link, 1);
    linkLayout->addWidget(copyLinkButton_);
    linkSection->addWidget(linkRow);
    column->addLayout(linkSection);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(copyButton_);
    column->addLayout(buttonRow);

    // Both buttons follow the link alone: with an empty link even the combined copy is off,
    // whatever the message holds. copyMessageAndLink and copyLink do not test this themselves when
    // called directly.
    copyButton_->setEnabled(!shareLink_.isEmpty());
    copyLinkButton_->setEnabled(!shareLink_.isEmpty());
    connect(copyButton_, &QAbstractButton::clicked, this, &ShareTorrentPanelContent::copyMessageAndLink);
    connect(copyLinkButton_, &QAbstractButton::clicked, this, &ShareTorrentPanelContent::copyLink);
    retranslate();
    applyAppearance();
}

// The section titles take "Gray-60" of the appearance in force.
void ShareTorrentPanelContent::applyAppearance()
{
    // Only one role is set, so the labels keep inheriting the rest of their palette.
    QPalette grey;
    grey.setColor(QPalette::WindowText, assetColor(ColorResource::Gray60));
    messageTitle_->setPalette(grey);
    linkTitle_->setPalette(grey);
}

void ShareTorrentPanelContent::copyMessageAndLink()
{
    // An empty message still leaves the four line feeds in front of the link.
    copy(shareMessage_ + QStringLiteral("\n\n\n\n") + shareLink_, QStringLiteral("message_and_link"),
        QStringLiteral("Share message and link copied!"));
}

void ShareTorrentPanelContent::copyLink()
{
    copy(shareLink_, QStringLiteral("link"), QStringLiteral("Share link copied!"));
}

// Shared by both copy methods: kind is the value sent with the analytics event, toastMessage an
// English key that is translated here, so callers pass it untranslated.
void ShareTorrentPanelContent::copy(const QString& text, const QString& kind, const QString& toastMessage)
{
    // A fresh holder with the one type: whatever the clipboard held goes.
    auto* data = new QMimeData;
    data->setText(text); // "text/plain" only
    // The clipboard takes ownership of data, so it must not be deleted or reused after this call.
    QGuiApplication::clipboard()->setMimeData(data);
    // An empty callback is allowed and just skips the event; calling an empty std::function would
    // throw.
    if (logEvent_)
        logEvent_(AnalyticsEvent::TorrentShareCopied, { { QStringLiteral("kind"), kind } });
    ShowToastAction::forWidget(this)(TorrentRowController::successToast(localizedText(toastMessage)));
}

void ShareTorrentPanelContent::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // applyAppearance sets palettes on the two child labels, not on this widget, so it does not
    // bring another PaletteChange back to this handler.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        applyAppearance();
}

void ShareTorrentPanelContent::retranslate()
{
    messageTitle_->setText(localizedText(QStringLiteral("Message")));
    linkTitle_->setText(localizedText(QStringLiteral("Torrent Link")));
    copyButton_->setText(localizedText(QStringLiteral("Copy")));
    copyButton_->updateGeometry();
}

} // namespace vx
