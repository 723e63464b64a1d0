#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace vx {

// The label of a settings row: the given text (already localized by the
// caller, or not) in 11 px medium, "Gray-90", on at most two lines. It takes
// the width offered, wraps there, always gets the height of its lines (it is
// never squeezed vertically) and ends a text that needs a third line with "…"
// at the end of the second.
class SettingsRowTitle : public QWidget {
    Q_OBJECT
public:
    explicit SettingsRowTitle(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    // The lines shown at `width` (one or two; the second elided when the text
    // goes on).
    QStringList lines(int width) const;
    static QStringList lines(const QString& text, const QFont& font, int width);
    static QFont titleFont();
    static constexpr int maximumLines = 2;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace vx
