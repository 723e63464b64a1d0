#pragma once

#include <QString>

class QWidget;

namespace vx::test {

// Lets pending layouts, paints and short timers run before a picture.
void settleForShot();

// Writes `<folder>/<name>.png` of `window` and prints where: on an X display
// what the server shows of its frame (through ImageMagick's `import`), else
// what the widget paints. False when the picture could not be written.
bool shootWindow(QWidget& window, const QString& folder, const QString& name);

} // namespace vx::test
