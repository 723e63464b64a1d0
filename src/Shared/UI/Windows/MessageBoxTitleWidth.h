#pragma once

#include <QString>

class QMessageBox;

namespace vx {

// The title a desktop shows for a window titled `title`: Qt adds the
// application's display name ("Default Torrent Client — Vendrel").
QString shownWindowTitle(const QString& title);

// The width a message box needs for the window manager's title bar to show
// its whole title: the shown title in a bold face of the box's font (title
// bars are drawn bold) and room for the bar's icon and buttons, at most
// kMaximumTitleFitWidth.
constexpr int kTitleBarControlsWidth = 112;
constexpr int kMaximumTitleFitWidth = 640;
int messageBoxWidthForTitle(const QMessageBox& box);

// Keeps `box` at least that wide; call after each change of its title. Qt
// sizes a message box by its texts and buttons alone, so a short message
// under a longer title would leave the title cut off.
void fitMessageBoxToTitle(QMessageBox& box);

} // namespace vx
