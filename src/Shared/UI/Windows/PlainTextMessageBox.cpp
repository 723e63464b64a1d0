#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QLabel>
#include <QMessageBox>

namespace vx {

void makeLabelPlainText(QLabel& label)
{
    label.setTextFormat(Qt::PlainText);
    label.setOpenExternalLinks(false);
    label.setTextInteractionFlags(
        label.textInteractionFlags() & ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
}

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainMessageBoxText(QMessageBox& box, const QString& text, const QString& informativeText)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setInformativeText(informativeText);
    // The box makes its informative label on first use and gives it its own
    // format and live links: set both labels after the texts.
    for (const char* name : { "qt_msgbox_label", "qt_msgbox_informativelabel" }) {
        if (auto* label = box.findChild<QLabel*>(QLatin1String(name)))
            makeLabelPlainText(*label);
    }
}

} // namespace vx
