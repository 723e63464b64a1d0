#include "Shared/UI/Windows/MessageBoxTitleWidth.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>

#include <algorithm>

namespace vx {

QString shownWindowTitle(const QString& title)
{
    // As Qt's platform windows format it for the window manager.
    const QString application = QGuiApplication::applicationDisplayName();
    if (title.isEmpty() || application.isEmpty() || title == application)
        return title;
    return title + QStringLiteral(" \u2014 ") + application;
}

int messageBoxWidthForTitle(const QMessageBox& box)
{
    QFont bold = box.font();
    bold.setBold(true);
    const int needed
        = QFontMetrics(bold).horizontalAdvance(shownWindowTitle(box.windowTitle())) + kTitleBarControlsWidth;
    return std::min(needed, kMaximumTitleFitWidth);
}

void fitMessageBoxToTitle(QMessageBox& box)
{
    // The button box spans the whole width of the box's layout: its minimum
    // width holds the box that wide whenever Qt sizes it again.
    auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"));
    QLayout* layout = box.layout();
    if (!buttons || !layout)
        return;
    const QMargins margins = layout->contentsMargins();
    buttons->setMinimumWidth(messageBoxWidthForTitle(box) - margins.left() - margins.right());
}

} // namespace vx
