/*
 * Shows the user agreement sheet: a sentence with links to the legal pages, an agree button and a
 * round close button in the corner. The view decides nothing itself; clicks and keys end in the
 * callbacks of its dependencies, and links go through openLegalDocument(). The constructor fills
 * in missing dependencies, creates the children, and only then calls retranslate() and
 * placeCloseButton(), which need them. Later language or palette changes run retranslate() again,
 * and resizing places the close button anew.
 */
#include "Features/Onboarding/UserAgreementView.h"

#include "Features/Onboarding/UserAgreementDisclosure.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/ExternalUrlOpening.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[App]");

    constexpr int kSideInset = 40;
    constexpr int kTopInset = 24;
    constexpr int kBottomInset = 20;
    constexpr int kSpacing = 16;
    constexpr int kTextPixelSize = 13;
    constexpr int kLineSpacing = 3;
    constexpr int kAgreeHeight = 30;
    constexpr qreal kAgreeCornerRadius = 8;
    constexpr int kCloseSide = 22;
    constexpr int kCloseInset = 8;

    QFont systemFont(int pixelSize, QFont::Weight weight)
    {
        QFont font = QApplication::font();
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        return font;
    }

    QColor withOpacity(QColor color, qreal opacity)
    {
        // Multiplies the colour's own alpha instead of replacing it: 0.5 at an opacity of 0.9
        // becomes 0.45.
        color.setAlphaF(color.alphaF() * opacity);
        return color;
    }

    // The close control: an "x" in a 22 px circle that is only filled while
    // the pointer is over it; the circle is also where it can be clicked.
    class AgreementCloseButton final : public QAbstractButton {
    public:
        explicit AgreementCloseButton(QWidget* parent)
            : QAbstractButton(parent)
        {
            setFixedSize(kCloseSide, kCloseSide);
            setFocusPolicy(Qt::NoFocus);
            setCursor(Qt::ArrowCursor);
        }

    protected:
        bool hitButton(const QPoint& pos) const override
        {
            // Compares squared distances, so no root is needed. The centre is (11, 11) and the
            // limit 121: the point (0, 11) gives 121 and hits, while the corner (0, 0) gives 242
            // and misses.
            const QPointF offset = QPointF(pos) - QRectF(rect()).center();
            return offset.x() * offset.x() + offset.y() * offset.y() <= (kCloseSide / 2.0) * (kCloseSide / 2.0);
        }

        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
                // The flag is what paintEvent() reads, so each change needs a repaint; the event
                // still goes on to the base class for its normal handling.
                hovered_ = event->type() == QEvent::Enter;
                update();
            }
            return QAbstractButton::event(event);
        }

        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            if (hovered_) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(withOpacity(assetColor(ColorResource::Gray20), 0.9));
                painter.drawEllipse(QRectF(rect()));
            }
            // The symbol at a 9 px bold weight: two strokes of about 7 px.
            const QColor mark = assetColor(hovered_ ? ColorResource::Gray90 : ColorResource::Gray50);
            painter.setPen(QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap));
            const QPointF c = QRectF(rect()).center();
            // Half the extent of the mark: around the centre at 11 the strokes run from 7.6 to
            // 14.4 on both axes, before the round caps.
            const qreal h = 3.4;
            painter.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
            painter.drawLine(QPointF(c.x() - h, c.y() + h), QPointF(c.x() + h, c.y() - h));
        }

    private:
        bool hovered_ = false;
    };

} // namespace

AgreementPrimaryButton::AgreementPrimaryButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(systemFont(kTextPixelSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AgreementPrimaryButton::sizeHint() const
{
    // Leaves 12 px on either side of the caption. The caption sets the width only as a hint, since
    // the expanding policy lets the layout stretch the button.
    return { fontMetrics().horizontalAdvance(text()) + 24, kAgreeHeight };
}

bool AgreementPrimaryButton::event(QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        isHovered_ = event->type() == QEvent::Enter;
        update();
    }
    return QAbstractButton::event(event);
}

void AgreementPrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.85 : 1.0);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), kAgreeCornerRadius, kAgreeCornerRadius);
    painter.fillPath(face, assetColor(isHovered_ ? ColorResource::Primary500 : ColorResource::Primary400));
    painter.setPen(assetColor(ColorResource::White100));
    painter.setFont(font());
    // A caption that is too long is cut with an ellipsis at the width less 8, which leaves about 4
    // px on each side of the centred text.
    painter.drawText(
        rect(), Qt::AlignCenter | Qt::TextSingleLine, fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
}

UserAgreementView::UserAgreementView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , deps_(std::move(dependencies))
{
    // These two get defaults because they are called without a check, the locale already by
    // retranslate() at the end of this constructor. onAgree and onClose may stay empty and are
    // tested at each click.
    if (!deps_.locale)
        deps_.locale = [] { return AppLanguagePreference::current().locale(); };
    if (!deps_.openURL)
        deps_.openURL = [](const QUrl& url) { return openExternalUrl(url); };

    setObjectName(QStringLiteral("user-agreement"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFixedWidth(kWidth);
    // The two keys go to the view: its buttons take no focus.
    setFocusPolicy(Qt::StrongFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSideInset, kTopInset, kSideInset, kBottomInset);
    column->setSpacing(kSpacing);

    disclosure_ = new QLabel(this);
    disclosure_->setObjectName(QStringLiteral("user-agreement-disclosure"));
    disclosure_->setAccessibleName(QStringLiteral("user-agreement-disclosure"));
    disclosure_->setTextFormat(Qt::RichText);
    disclosure_->setWordWrap(true);
    disclosure_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    disclosure_->setFont(systemFont(kTextPixelSize, QFont::Normal));
    disclosure_->setForegroundRole(QPalette::PlaceholderText);
    // The label must not open links itself: they arrive through linkActivated, so that the openURL
    // dependency is used and the outcome is logged.
    disclosure_->setOpenExternalLinks(false);
    // Mouse only: Return belongs to the agree button.
    disclosure_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    disclosure_->setFocusPolicy(Qt::NoFocus);
    connect(disclosure_, &QLabel::linkActivated, this,
        [this](const QString& link) { openLegalDocument(QUrl(link, QUrl::StrictMode)); });
    column->addWidget(disclosure_);

    agree_ = new AgreementPrimaryButton(this);
    agree_->setObjectName(QStringLiteral("user-agreement-accept"));
    agree_->setAccessibleName(QStringLiteral("user-agreement-accept"));
    agree_->setFixedHeight(kAgreeHeight);
    // The click is only passed on; storing the acceptance and closing the sheet are left to the
    // callback.
    connect(agree_, &QAbstractButton::clicked, this, [this] {
        if (deps_.onAgree)
            deps_.onAgree();
    });
    column->addWidget(agree_);

    // Left out of the column layout so that it takes no room there; its position therefore has to
    // be set by placeCloseButton().
    close_ = new AgreementCloseButton(this);
    close_->setObjectName(QStringLiteral("user-agreement-close"));
    close_->setAccessibleName(QStringLiteral("user-agreement-close"));
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (deps_.onClose)
            deps_.onClose();
    });
    close_->raise();

    retranslate();
    placeCloseButton();
}

int UserAgreementView::fittingHeight() const
{
    // The wrapped sentence makes the height depend on the width, so the layout is asked at the
    // fixed width, margins included. The answer can change after retranslate().
    return layout()->totalHeightForWidth(kWidth);
}

void UserAgreementView::retranslate()
{
    const AppLocale locale = deps_.locale();
    const QString key = disclosureKey(deps_.documents.termsOfUse, deps_.documents.privacyPolicy);
    const QString text = localizedText(key, locale);
    // The allowed targets are the same two addresses that went into the key. A translation that
    // alters one of them fails to parse and is shown without links.
    const std::optional<QList<DisclosureRun>> runs
        = parseDisclosure(text, { deps_.documents.privacyPolicy, deps_.documents.termsOfUse });
    showsLinks_ = runs.has_value();
    const QString body = runs ? disclosureRichText(*runs, assetColor(ColorResource::Primary400).name())
                              : plainDisclosureRichText(text);
    // With pre-wrap, spaces and line breaks in the translation survive. The line-distance type
    // makes Qt read the 3 px as a gap added between lines, not as the full line height.
    disclosure_->setText(QStringLiteral("<div style=\"white-space:pre-wrap; line-height:")
        + QString::number(kLineSpacing) + QStringLiteral("px; -qt-line-height-type:line-distance;\">") + body
        + QStringLiteral("</div>"));
    agree_->setText(localizedText(QStringLiteral("Agree & Continue"), locale));
    // The accessible name is a fixed identifier, so the visible caption is offered as the
    // description and must follow each new text.
    agree_->setAccessibleDescription(agree_->text());
    // A new text can need another size, and this tells an enclosing layout to ask again.
    updateGeometry();
}

bool UserAgreementView::openLegalDocument(const QUrl& url)
{
    // Success means that openURL returned true. The link handler ignores the result, so a failure
    // shows up only in the log.
    if (deps_.openURL(url)) {
        LogManager::info(kTag + QStringLiteral(" Opened legal document in the default browser"), LogCategory::App);
        return true;
    }
    LogManager::warning(
        kTag + QStringLiteral(" Unable to open legal document in the default browser"), LogCategory::App);
    return false;
}

// Testing agree_ is enough, as disclosure_ is created before it and retranslate() touches no other
// child.
void UserAgreementView::changeEvent(QEvent* event)
{
    // A palette change is also the appearance changing: the link colour follows it.
    // (None of it is there yet while the constructor sets the background.)
    if (agree_ && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
    QWidget::changeEvent(event);
}

void UserAgreementView::keyPressEvent(QKeyEvent* event)
{
    // The Enter key of the numeric pad carries the keypad modifier; without removing it, that key
    // would fail the test for no modifiers. Shift+Return still falls through to the base class.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Using click() takes the same path as the mouse, and does nothing while the button is
        // disabled.
        agree_->click();
        return;
    }
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        close_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UserAgreementView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCloseButton();
}

void UserAgreementView::placeCloseButton()
{
    // The button sits at the trailing edge: at a width of 360 its left side is at 360 - 8 - 22 =
    // 330, or at 8 in a right-to-left layout.
    const int x = layoutDirection() == Qt::RightToLeft ? kCloseInset : width() - kCloseInset - kCloseSide;
    close_->move(x, kCloseInset);
}

} // namespace vx
