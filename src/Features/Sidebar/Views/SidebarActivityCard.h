#pragma once

#include "Features/Sidebar/Application/SidebarActivityService.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace vx {

// The sidebar's activity card: on its background picture the activity's title
// and summary (each at most two lines, elided), a primary button and, when the
// activity has one, a secondary button, and a close button at the top-trailing
// corner. 168 px high and as wide as offered. Button titles and the close
// button's tooltip are in `locale`, the texts of the activity as given.
//
// Main thread only; callbacks run on it, once per press.
class SidebarActivityCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardHeight = 168;

    SidebarActivityCard(SidebarActivityConfiguration configuration, AppLocale locale,
        std::function<void()> onPrimaryAction, std::function<void()> onSecondaryAction, std::function<void()> onDismiss,
        QWidget* parent = nullptr);
    ~SidebarActivityCard() override;

    const SidebarActivityConfiguration& configuration() const { return configuration_; }
    const AppLocale& locale() const { return locale_; }
    // Re-titles the buttons and the close button's tooltip.
    void setLocale(const AppLocale& locale);

    QPushButton* primaryButton() const { return primaryButton_; }
    QPushButton* secondaryButton() const { return secondaryButton_; } // null without a secondary action
    QToolButton* closeButton() const { return closeButton_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* summaryLabel() const { return summaryLabel_; }

    // max(0, width - 32) and max(0, content width - 10).
    static int contentWidth(int cardWidth);
    static int titleWidth(int cardWidth);
    // `text` in at most `maximumLines` lines of `width` px in `font`, the last
    // ending in an ellipsis when the text does not fit. Words wrap; a word
    // longer than a line breaks anywhere.
    static QString elidedLines(const QString& text, const QFont& font, int width, int maximumLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutContent();
    void retitle();

    SidebarActivityConfiguration configuration_;
    AppLocale locale_;
    std::function<void()> onPrimaryAction_;
    std::function<void()> onSecondaryAction_;
    std::function<void()> onDismiss_;
    QLabel* titleLabel_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    QPushButton* primaryButton_ = nullptr;
    QPushButton* secondaryButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    bool restyling_ = false;
};

} // namespace vx
