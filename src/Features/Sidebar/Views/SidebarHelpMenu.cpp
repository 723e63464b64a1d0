/*
 * A small menu of help links, worked by pointer or keyboard, that reports the chosen link through
 * a callback. items() fixes the order, and entries_ holds one button per item at the same index.
 * Entries report hover to the menu and ask it at paint time which link is highlighted, so the two
 * sources of highlight, hover and keyboard selection, are settled in one place. Each change of
 * either ends in refreshEntries, which repaints the entries.
 */
#include "Features/Sidebar/Views/SidebarHelpMenu.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace vx {

namespace {
    constexpr int kEntryWidth = 140;
    constexpr int kEntryHeight = 24;
    constexpr int kSidePadding = 10;
    constexpr int kVerticalPadding = 5;
    constexpr int kEntryPadding = 6;
    constexpr int kIconTitleSpacing = 6;
    constexpr int kIconSide = 16;
    constexpr qreal kEntryCornerRadius = 6;
    constexpr qreal kTitlePixelSize = 11;
    constexpr qreal kMinimumTitleScale = 0.8;

    // One entry: a flat button that never takes focus; its highlight is the menu's to decide.
    class HelpMenuEntry : public QAbstractButton {
    public:
        HelpMenuEntry(SidebarHelpMenu* menu, const SidebarHelpMenu::Item& item)
            : QAbstractButton(menu)
            , menu_(menu)
            , item_(item)
        {
            // The focus has to stay on the menu, whose keyPressEvent handles the arrows and
            // Return.
            setFocusPolicy(Qt::NoFocus);
            setFixedSize(kEntryWidth, kEntryHeight);
            setObjectName(helpLinkName(item.link) + QStringLiteral("HelpEntry"));
        }

    protected:
        void enterEvent(QEnterEvent* event) override
        {
            QAbstractButton::enterEvent(event);
            menu_->updateHover(true, item_.link);
        }
        void leaveEvent(QEvent* event) override
        {
            QAbstractButton::leaveEvent(event);
            menu_->updateHover(false, item_.link);
        }
        bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF frame(rect());
            // Asking the menu, rather than testing for the mouse here, keeps two entries from
            // being highlighted together when hover and keyboard selection differ.
            if (menu_->highlightedLink() == item_.link) {
                QPainterPath path;
                path.addRoundedRect(frame, kEntryCornerRadius, kEntryCornerRadius);
                painter.fillPath(path, assetColor(ColorResource::Gray10));
            }
            const QColor foreground = windowInkColor();
            const QPixmap icon
                = ImageResource::render(item_.icon, QSize(kIconSide, kIconSide), foreground, devicePixelRatioF());
            const qreal iconTop = (kEntryHeight - kIconSide) / 2.0;
            // The source rectangle is in the pixmap's device pixels and the target in logical
            // ones, so a high-resolution icon still covers 16 x 16.
            painter.drawPixmap(QRectF(kEntryPadding, iconTop, kIconSide, kIconSide), icon, QRectF(icon.rect()));

            const qreal titleLeft = kEntryPadding + kIconSide + kIconTitleSpacing;
            // The title starts at 6 + 16 + 6 = 28, which leaves 140 - 6 - 28 = 106 for it.
            const qreal available = kEntryWidth - kEntryPadding - titleLeft;
            QFont font = this->font();
            font.setWeight(QFont::Medium);
            font.setPixelSize(int(kTitlePixelSize));
            // One line, shrinking down to 0.8 of the size before eliding.
            const QString title = text();
            if (QFontMetricsF(font).horizontalAdvance(title) > available) {
                // Shrinks in proportion to the overflow, in whole pixels. A title 110 wide gives
                // 11 * 106 / 110 = 10.6, cut to 10; one 150 wide gives 7.8, raised to the floor
                // int(8.8 + 0.5) = 9 and elided below if still too wide.
                const qreal scaled = kTitlePixelSize * available / QFontMetricsF(font).horizontalAdvance(title);
                font.setPixelSize(qMax(int(kTitlePixelSize * kMinimumTitleScale + 0.5), int(scaled)));
            }
            painter.setFont(font);
            painter.setPen(foreground);
            const QRectF titleRect(titleLeft, 0, available, kEntryHeight);
            painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(font).elidedText(title, Qt::ElideRight, available));
        }

    private:
        SidebarHelpMenu* menu_;
        SidebarHelpMenu::Item item_;
    };
}

// The order here is the order on screen and for the arrow keys. Titles are untranslated keys,
// which applyTexts looks up; the list is built once, on first use.
const std::vector<SidebarHelpMenu::Item>& SidebarHelpMenu::items()
{
    static const std::vector<Item> list {
        { HelpLink::Faq, QStringLiteral("FAQ"), QStringLiteral("sidebar_help_faq") },
        { HelpLink::ReleaseNotes, QStringLiteral("Release Notes"), QStringLiteral("sidebar_help_release_notes") },
        { HelpLink::ShareFeedback, QStringLiteral("Share Feedback"), QStringLiteral("sidebar_help_feedback") },
    };
    return list;
}

SidebarHelpMenu::SidebarHelpMenu(OnSelect onSelect, QWidget* parent)
    : QWidget(parent)
    , onSelect_(std::move(onSelect))
{
    setObjectName(QStringLiteral("sidebarHelpMenu"));
    setAccessibleName(QStringLiteral("sidebarHelpMenu"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFixedSize(menuWidth, menuHeight);
    // Entries are stacked without gaps, at y = 5, 29 and 53.
    int top = kVerticalPadding;
    for (const Item& item : items()) {
        auto* entry = new HelpMenuEntry(this, item);
        entry->move(kSidePadding, top);
        top += kEntryHeight;
        const HelpLink link = item.link;
        connect(entry, &QAbstractButton::clicked, this, [this, link] {
            if (onSelect_)
                onSelect_(link);
        });
        entries_.push_back(entry);
    }
    // Needs all entries in place, because it walks items() and entries_ by the same index.
    applyTexts();
    // Takes the focus once shown, so the arrows and Return act on the menu without a click.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
    });
}

// Hover wins over the keyboard selection, which is kept meanwhile and shows again once the pointer
// leaves.
std::optional<HelpLink> SidebarHelpMenu::highlightedLink() const
{
    if (hoveredLink_)
        return hoveredLink_;
    return keyboardSelection_;
}

// Relies on entries_ matching items() index for index; a link that is not in the list gives null.
QAbstractButton* SidebarHelpMenu::entryButton(HelpLink link) const
{
    const auto& list = items();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].link == link)
            return entries_[i];
    return nullptr;
}

bool SidebarHelpMenu::moveKeyboardSelection(int step)
{
    const auto& list = items();
    const int n = int(list.size());
    // With nothing selected, Down starts at -1 and lands on the first entry, while Up starts at 0
    // and wraps to the last.
    int start = step > 0 ? -1 : 0;
    if (keyboardSelection_) {
        for (int i = 0; i < n; ++i)
            if (list[size_t(i)].link == *keyboardSelection_)
                start = i;
    }
    // The remainder of a negative number is negative in C++, hence the added n: with three
    // entries, Up from the first gives (-1 + 3) % 3 = 2, and Down from the last gives 3 % 3 = 0.
    const int index = ((start + step) % n + n) % n;
    keyboardSelection_ = list[size_t(index)].link;
    // Without this an entry under a resting pointer would keep the highlight and hide the key
    // press.
    hoveredLink_.reset();
    refreshEntries();
    return true;
}

// Hover alone does not count as a selection: the result is then false, and keyPressEvent passes
// the key on.
bool SidebarHelpMenu::activateKeyboardSelection()
{
    if (!keyboardSelection_)
        return false;
    // Copied first, so the link handed to the callback does not depend on the member, which the
    // callback may cause to change.
    const HelpLink link = *keyboardSelection_;
    if (onSelect_)
        onSelect_(link);
    return true;
}

void SidebarHelpMenu::updateHover(bool inside, HelpLink link)
{
    if (inside)
        hoveredLink_ = link;
    else if (hoveredLink_ == link)
        hoveredLink_.reset();
    refreshEntries();
}

QSize SidebarHelpMenu::sizeHint() const
{
    return { menuWidth, menuHeight };
}

// The caller chooses the appearance through `dark`, whereas paintEvent asks AppearanceManager. The
// `near` shadow is drawn first, so `far` lies over it.
void SidebarHelpMenu::paintShadows(QPainter& painter, const QRectF& menuRect, bool dark)
{
    QColor near = colorValue(ColorResource::PaletteBlack, dark);
    near.setAlphaF(0.1f);
    drawSoftShadow(painter, menuRect, cornerRadius, near, 2, {});
    QColor far = colorValue(dark ? ColorResource::PaletteBlack : ColorResource::Primary600, dark);
    far.setAlphaF(0.12f);
    drawSoftShadow(painter, menuRect, cornerRadius, far, 25, {});
}

void SidebarHelpMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // No blurred backdrop here: the material is the window's colour, lightened in the light appearance.
    painter.fillPath(shape, palette().color(QPalette::Window));
    if (!AppearanceManager::isDark()) {
        QColor overlay = assetColor(ColorResource::White100);
        // Where it covers, the overlay makes up about two thirds of the result and the window's
        // colour the remaining third.
        overlay.setAlphaF(0.67f);
        painter.fillPath(shape, overlay);
    }
}

void SidebarHelpMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        moveKeyboardSelection(+1);
        event->accept();
        return;
    case Qt::Key_Up:
        moveKeyboardSelection(-1);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (activateKeyboardSelection())
            event->accept();
        else
            event->ignore();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SidebarHelpMenu::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours need no handling here, because the paint code looks them up each time.
    if (event->type() == QEvent::LanguageChange)
        applyTexts();
}

// Repainting is enough, since the highlight is worked out during painting and not stored in the
// entries. All are refreshed because one may lose the highlight as another gains it.
void SidebarHelpMenu::refreshEntries()
{
    for (QAbstractButton* entry : entries_)
        entry->update();
}

void SidebarHelpMenu::applyTexts()
{
    const auto& list = items();
    for (size_t i = 0; i < list.size(); ++i) {
        // Looked up from the untranslated key each time, not from the text on the button, so it
        // can be repeated after each language change.
        const QString title = localizedText(list[i].title);
        entries_[i]->setText(title);
        entries_[i]->setAccessibleName(title);
    }
}

} // namespace vx
