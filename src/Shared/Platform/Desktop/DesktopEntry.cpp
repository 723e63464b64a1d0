/*
 * Turns a program and its arguments into the text of a desktop file's Exec key. Two layers apply
 * in a fixed order: quoting for each argument, then string escaping for the joined line.
 */
#include "Shared/Platform/Desktop/DesktopEntry.h"

namespace vx::DesktopEntry {

QString quoteExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs quotes, since without them it would vanish between the separating
    // blanks.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (reserved.contains(c)) {
            needsQuotes = true;
            break;
        }
    }
    QString result;
    if (needsQuotes) {
        result.append(u'"');
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                result.append(u'\\');
            result.append(c);
        }
        result.append(u'"');
    } else {
        result = argument;
    }
    // Applies with or without quotes: the argument 50% a ends up as "50%% a", in quotes.
    result.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return result;
}

QString escapeStringValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            result.append(QStringLiteral("\\\\"));
            break;
        case '\n':
            result.append(QStringLiteral("\\n"));
            break;
        case '\t':
            result.append(QStringLiteral("\\t"));
            break;
        case '\r':
            result.append(QStringLiteral("\\r"));
            break;
        default:
            result.append(c);
        }
    }
    return result;
}

QString execValue(const QStringList& programAndArguments)
{
    QStringList quoted;
    for (const QString& argument : programAndArguments)
        quoted.append(quoteExecArgument(argument));
    // A reader undoes the string escapes first and the quoting second, so escaping comes last
    // here. One backslash in an argument becomes two by quoting and four in the file.
    return escapeStringValue(quoted.join(u' '));
}

} // namespace vx::DesktopEntry
