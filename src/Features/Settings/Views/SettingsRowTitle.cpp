/*
 * Shows a label that wraps to the width it gets and asks for the height those lines need. The
 * static lines() does the breaking, and both heightForWidth() and paintEvent() go through it with
 * the same font, so the height requested matches what is drawn. Nothing is cached: the lines are
 * computed again for each request and each paint.
 */
#include "Features/Settings/Views/SettingsRowTitle.h"

#include "Features/Settings/Views/SettingsKitPainting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace vx {

SettingsRowTitle::SettingsRowTitle(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Layouts ask for heightForWidth() only when the policy says so; without it a wrapped second
    // line would get no room.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SettingsRowTitle::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // A new text can change the number of lines, so the layout has to ask again, not just repaint.
    updateGeometry();
    update();
}

QFont SettingsRowTitle::titleFont()
{
    return settingsFont(11, QFont::Medium);
}

QStringList SettingsRowTitle::lines(const QString& text, const QFont& font, int width)
{
    // There is nothing to break here, but one entry is still returned, so the label keeps the
    // height of one line.
    if (text.isEmpty() || width <= 0)
        return { text };
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where possible, and inside a word that alone is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList result;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With a maximum of two lines this is true on the second pass. elidedText() returns a rest
        // that fits unchanged, so the "…" appears only when the text is too long.
        if (result.size() == maximumLines - 1) {
            // The last line shown takes the rest of the text, cut at its end.
            const QString rest = text.mid(line.textStart());
            result << QFontMetrics(font).elidedText(rest.trimmed(), Qt::ElideRight, width);
            break;
        }
        // Trimmed to drop the space at which the line was broken.
        result << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return result;
}

QStringList SettingsRowTitle::lines(int width) const
{
    return lines(text_, titleFont(), width);
}

QSize SettingsRowTitle::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    return { metrics.horizontalAdvance(text_), metrics.height() };
}

QSize SettingsRowTitle::minimumSizeHint() const
{
    // A width of 0 lets a narrow row shrink the label below its one-line width and make it wrap.
    return { 0, QFontMetrics(titleFont()).height() };
}

int SettingsRowTitle::heightForWidth(int width) const
{
    const QFontMetrics metrics(titleFont());
    const int count = int(lines(width).size());
    // The first line counts with its plain height and each further one with the line spacing: at a
    // height of 14 and a spacing of 15, two lines need 29.
    return metrics.height() + (std::max(count, 1) - 1) * metrics.lineSpacing();
}

void SettingsRowTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = titleFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(settingsTextColor());
    const QStringList shown = lines(width());
    // Centred vertically when the row gives more height than the lines need.
    const int needed = metrics.height() + (int(shown.size()) - 1) * metrics.lineSpacing();
    // With 40 available and 29 needed, the text starts at 5. When there is too little height it
    // starts at the top instead of above it.
    int y = std::max(0, (height() - needed) / 2);
    for (const QString& line : shown) {
        painter.drawText(
            QRect(0, y, width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

} // namespace vx
