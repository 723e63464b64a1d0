#pragma once

#include "Shared/UI/Appearance/ColorResource.h"

#include <QAbstractButton>
#include <QRectF>

class QPainter;

namespace vx {

// The one filled button look of the settings window: the label in 13 px
// medium in `textColor`, 12 in from the left and right, 24 high, on a rounded
// rectangle (radius 8) of `fillColor` with a soft "Primary-700" shadow
// (opacity 0.08, blur 20, 8 down). While pressed the label is at 0.9 and the
// fill at 0.92 opacity. The enabled state does not change the look: a disabled
// button only stops reacting; a caller wanting a disabled look passes other
// colours.
struct SettingsFilledButtonStyle {
    ColorResource fillColor = ColorResource::Primary400;
    ColorResource textColor = ColorResource::White100;

    static constexpr qreal pressedTextOpacity = 0.9;
    static constexpr qreal pressedFillOpacity = 0.92;
    static constexpr int horizontalPadding = 12;
    static constexpr int buttonHeight = 24;
    static constexpr int cornerRadius = 8;

    static QFont labelFont();
    // The size of a button with `text`.
    static QSize sizeFor(const QString& text);
    // Paints the button's background and label into `rect` (without the shadow).
    void paint(QPainter& painter, const QRectF& rect, const QString& text, bool pressed) const;

    friend bool operator==(const SettingsFilledButtonStyle&, const SettingsFilledButtonStyle&) = default;
};

// A push button drawn in a SettingsFilledButtonStyle; `clicked()` on a press
// (mouse or Space) as with any button. Takes keyboard focus by tab.
class SettingsFilledButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsFilledButton(
        const QString& text = {}, SettingsFilledButtonStyle style = {}, QWidget* parent = nullptr);

    SettingsFilledButtonStyle buttonStyle() const { return style_; }
    void setButtonStyle(SettingsFilledButtonStyle style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    SettingsFilledButtonStyle style_;
};

} // namespace vx
