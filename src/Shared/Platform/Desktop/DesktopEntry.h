#pragma once

#include <QString>
#include <QStringList>

namespace vx::DesktopEntry {

// One argument of an Exec key as the Desktop Entry rules want it: quoted in
// double quotes when it holds a reserved character (with '"', '`', '$' and '\'
// escaped inside), and '%' written as "%%" so it is no field code.
QString quoteExecArgument(const QString& argument);

// A whole Exec value (program and arguments), ready to be written as a string
// value of a desktop file (backslashes and control characters escaped).
QString execValue(const QStringList& programAndArguments);

// The string-value escapes of desktop files: "\\", "\n", "\t", "\r".
QString escapeStringValue(const QString& value);

} // namespace vx::DesktopEntry
