#pragma once

#include "Shared/Platform/Appearance/HelpLink.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace vx {

// The help menu over the sidebar's help button: three entries (FAQ, release
// notes, feedback), 160 × 82 px. Entries highlight under the pointer, or else
// at the keyboard selection; Down and Up move the keyboard selection with
// wrap-around and clear the hover; Return or Space choose it. The menu takes
// keyboard focus when shown and draws no focus ring. Its state starts afresh
// with each new menu. Main thread only.
class SidebarHelpMenu : public QWidget {
    Q_OBJECT
public:
    struct Item {
        HelpLink link;
        QString title; // English text, the translation key
        QString icon; // image name
    };
    static const std::vector<Item>& items();

    static constexpr int menuWidth = 160;
    static constexpr int menuHeight = 82;
    static constexpr qreal cornerRadius = 13;

    using OnSelect = std::function<void(HelpLink)>;
    explicit SidebarHelpMenu(OnSelect onSelect, QWidget* parent = nullptr);

    std::optional<HelpLink> keyboardSelection() const { return keyboardSelection_; }
    std::optional<HelpLink> hoveredLink() const { return hoveredLink_; }
    std::optional<HelpLink> highlightedLink() const;
    QAbstractButton* entryButton(HelpLink link) const;

    // Moves the keyboard selection by +1 or −1; always handled.
    bool moveKeyboardSelection(int step);
    // Chooses the keyboard selection; false (ignored) without one.
    bool activateKeyboardSelection();
    // The pointer entered (true) or left (false) the entry of `link`.
    void updateHover(bool inside, HelpLink link);

    QSize sizeHint() const override;

    // Paints the menu's two shadows around `menuRect` (for the shadow layer
    // beneath the menu, which lies outside the menu's own frame).
    static void paintShadows(QPainter& painter, const QRectF& menuRect, bool dark);
    static constexpr int shadowMargin = 40;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshEntries();
    void applyTexts();

    OnSelect onSelect_;
    std::vector<QAbstractButton*> entries_;
    std::optional<HelpLink> keyboardSelection_;
    std::optional<HelpLink> hoveredLink_;
};

} // namespace vx
