#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

class QLabel;
class QWidget;

namespace vx::UpdateWindowParts {

// The title every window of the update cycle carries: "Software Update".
QString windowTitle();

// A top-level window with a title and a close button, no minimise or maximise.
Qt::WindowFlags windowFlags();

// The headline of a prompt or status window: 14 px, bold.
QFont headlineFont();
// Body text: 12 px.
QFont bodyFont();
// Small print (the byte counts under a progress bar): 11 px.
QFont detailFont();

// The application's icon at `size` px in a label; `icon` null: the
// application's window icon, and when that is null too the information icon.
QLabel* makeIconLabel(const QIcon& icon, int size, QWidget* parent);
QPixmap iconPixmap(const QIcon& icon, int size);

// A label of plain text (never read as markup), wrapped when asked.
QLabel* makePlainLabel(const QString& text, const QFont& font, bool wrap, QWidget* parent);

} // namespace vx::UpdateWindowParts
