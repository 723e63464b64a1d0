#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace vx {

// The dialogs' "Gray-90" text. The named colour stays near-black in dark mode
// (it is also the text on the yellow disk-space banner), which would vanish on
// the dark window; the application palette's text colour is Gray-90 in light
// mode and its light counterpart in dark mode.
inline QColor addTorrentTextColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Text);
}

} // namespace vx
