#pragma once

#include <QString>

class QLabel;
class QMessageBox;

namespace vx {

// Sets a message box's text and informative text as plain text. Alerts carry
// task names, paths, links and service text from outside: a message box reads
// text that looks like markup as rich text and opens the links in it, so both
// labels are held to plain text with no link interaction. An empty informative
// text leaves none.
void setPlainMessageBoxText(QMessageBox& box, const QString& text, const QString& informativeText = {});

// The same for a label of our own that shows outside text.
void makeLabelPlainText(QLabel& label);

// A tool tip that shows outside text as it is written: tool tips read text
// that looks like markup as rich text, so the text is escaped and its breaks
// and blanks kept.
QString plainToolTip(const QString& text);

} // namespace vx
