#pragma once

#include <QString>
#include <QWidget>

class QLayout;
class QVBoxLayout;

namespace vx {

// A card of the settings window: its rows in one leading-aligned column, 12
// apart, inset 20 left and right and 16 top and bottom, on a rounded
// "Background" rectangle (radius 20) with a soft "Fixed-Primary800" shadow
// (opacity 0.08, blur 12, 4 down) that the card paints onto its parent. The
// card takes all the width offered. It reads and writes no setting.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(QWidget* parent = nullptr);

    // Appends a row (or a layout of rows) to the card's column.
    void addRow(QWidget* row);
    void addRowLayout(QLayout* layout);
    QVBoxLayout* contentLayout() const { return content_; }

    static constexpr int cornerRadius = 20;
    static constexpr int rowSpacing = 12;
    static constexpr int horizontalPadding = 20;
    static constexpr int verticalPadding = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* content_;
};

// The hairline under a card's title: a clear strip 11 high over the full width
// with a 1-high "Gray-20" line in its middle (5 clear above and below).
class SettingsCardSeparator : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCardSeparator(QWidget* parent = nullptr);

    static constexpr int stripHeight = 11;
    // Paints the line of a strip occupying `strip`.
    static void paintLine(QPainter& painter, const QRectF& strip);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A card's title over its separator, 8 apart: the localized title in 13 px
// semibold, "Gray-90". `titleKey` is the English text, the key of the
// "Localizable" table; the title follows the language in effect.
class SettingsCardHeader : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCardHeader(const QString& titleKey, QWidget* parent = nullptr);

    QString titleKey() const { return titleKey_; }
    void setTitleKey(const QString& titleKey);
    // The title as shown, in the language in effect.
    QString title() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString titleKey_;
};

} // namespace vx
