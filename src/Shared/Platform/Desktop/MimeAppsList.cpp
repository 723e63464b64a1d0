/*
 * Finds and changes the application that opens a MIME type by reading and editing mimeapps.list
 * text. A lookup walks the candidate files in order of importance and stops at the first usable
 * id. A change touches only the file in the user's config folder: its text is read, the new id is
 * put before the old ones, the line is edited in memory and the file is replaced as a whole. The
 * two functions that parse and edit text never touch the disk. Nothing is cached, so each lookup
 * reads the files again.
 */
#include "Shared/Platform/Desktop/MimeAppsList.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>

namespace vx::MimeAppsList {

namespace {
    const QString kDefaultGroup = QStringLiteral("Default Applications");

    // None means the file could not be opened, which lets a lookup go on to the next one; an empty
    // file gives an empty string instead.
    std::optional<QString> readText(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(file.readAll());
    }

    // Expects a line already trimmed, since a trailing "\r" or space would hide the closing
    // bracket. `name` may be null when only the yes or no matters.
    bool isGroupHeader(const QString& trimmedLine, QString* name)
    {
        if (!trimmedLine.startsWith(u'[') || !trimmedLine.endsWith(u']'))
            return false;
        if (name)
            *name = trimmedLine.mid(1, trimmedLine.size() - 2);
        return true;
    }
} // namespace

QStringList lookupFiles(const XdgPaths& paths)
{
    QStringList files;
    // Per-desktop files go before the plain one, in the order of currentDesktops. With "gnome" and
    // the folder /home/u/.config this adds /home/u/.config/gnome-mimeapps.list, then
    // /home/u/.config/mimeapps.list.
    auto addConfigFolder = [&](const QString& folder) {
        for (const QString& desktop : paths.currentDesktops)
            files.append(folder + u'/' + desktop + u"-mimeapps.list");
        files.append(folder + u"/mimeapps.list");
    };
    addConfigFolder(paths.configHome);
    for (const QString& dir : paths.configDirs)
        addConfigFolder(dir);
    addConfigFolder(paths.dataHome + u"/applications");
    for (const QString& dir : paths.dataDirs)
        addConfigFolder(dir + u"/applications");
    return files;
}

std::optional<QString> entry(const QString& fileText, const QString& group, const QString& key)
{
    QString currentGroup;
    for (const QString& rawLine : fileText.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QString name;
        if (isGroupHeader(line, &name)) {
            currentGroup = name;
            continue;
        }
        if (currentGroup != group)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines without "=" (-1) and lines with an empty key (0).
        if (equals <= 0)
            continue;
        // Only the first "=" separates, so "k = a=b" gives "a=b". The first matching line wins.
        if (line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

QString withEntry(const QString& fileText, const QString& group, const QString& key, const QString& value)
{
    QStringList lines = fileText.isEmpty() ? QStringList() : fileText.split(u'\n');
    // Text ending in a newline splits into a last empty string; it is dropped because the joins
    // below add that newline again, and the file would otherwise grow by a blank line on each
    // edit.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString newLine = key + u'=' + value;

    // The group spans from its header at groupStart up to, but not including, groupEnd: the next
    // header, or the end of the text.
    qsizetype groupStart = -1;
    qsizetype groupEnd = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (!isGroupHeader(lines.at(i).trimmed(), &name))
            continue;
        if (groupStart >= 0) {
            groupEnd = i;
            break;
        }
        if (name == group)
            groupStart = i;
    }
    if (groupStart < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u'[' + group + u']');
        lines.append(newLine);
        return lines.join(u'\n') + u'\n';
    }

    bool replaced = false;
    // The first line with the key takes the new value and later duplicates are removed. A removal
    // shifts the following lines down, so both i and groupEnd step back to avoid skipping a line
    // or running into the next group.
    for (qsizetype i = groupStart + 1; i < groupEnd; ++i) {
        const QString line = lines.at(i).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'#') || equals <= 0 || line.left(equals).trimmed() != key)
            continue;
        if (replaced) {
            lines.removeAt(i);
            --i;
            --groupEnd;
            continue;
        }
        lines[i] = newLine;
        replaced = true;
    }
    // A new key goes before the blank lines that close the group, which keeps them as the gap to
    // the next header. With a header at 0, an entry at 1, a blank at 2 and the next header at 3,
    // insertAt goes from 3 to 2.
    if (!replaced) {
        qsizetype insertAt = groupEnd;
        while (insertAt > groupStart + 1 && lines.at(insertAt - 1).trimmed().isEmpty())
            --insertAt;
        lines.insert(insertAt, newLine);
    }
    return lines.join(u'\n') + u'\n';
}

std::optional<QString> defaultApplication(const XdgPaths& paths, const QString& mimeType)
{
    for (const QString& file : lookupFiles(paths)) {
        const auto text = readText(file);
        if (!text)
            continue;
        const auto value = entry(*text, kDefaultGroup, mimeType);
        if (!value)
            continue;
        // A value holding no id, such as ";", does not end the search: the loop falls through to
        // the next file.
        for (const QString& id : value->split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = id.trimmed();
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return std::nullopt;
}

std::optional<WriteFailure> setDefaultApplication(
    const XdgPaths& paths, const QString& mimeType, const QString& desktopId)
{
    const QString path = paths.configHome + u"/mimeapps.list";
    // Falls back to a read or write error when the device reports none, which keeps the status of
    // a failure from being 0.
    const auto failed = [&path](const QFileDevice& file, bool reading) {
        const int status = file.error() != QFileDevice::NoError ? file.error()
            : reading                                           ? QFileDevice::ReadError
                                                                : QFileDevice::WriteError;
        return WriteFailure { path, reading, file.errorString(), status };
    };
    if (!QDir().mkpath(paths.configHome)) {
        // What stands in the folder's place is no folder: mkdir calls that "File exists".
        const int error = errno == EEXIST ? ENOTDIR : errno;
        return WriteFailure { path, false, qt_error_string(error), QFileDevice::OpenError };
    }
    QString text;
    // A file that does not exist yet is fine: the text stays empty and the group is created. One
    // that exists but cannot be opened stops the change, as writing from empty text would lose its
    // other entries.
    if (QFile::exists(path)) {
        QFile existing(path);
        if (!existing.open(QIODevice::ReadOnly))
            return failed(existing, true);
        text = QString::fromUtf8(existing.readAll());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file, false);
    // Ours first; the applications listed before stay behind it as fallbacks.
    QStringList ids { desktopId };
    // Setting b.desktop over "a.desktop;b.desktop;" gives "b.desktop;a.desktop;": the id moves to
    // the front and is not listed twice.
    for (const QString& id : entry(text, kDefaultGroup, mimeType).value_or(QString()).split(u';', Qt::SkipEmptyParts)) {
        if (!ids.contains(id.trimmed()) && !id.trimmed().isEmpty())
            ids.append(id.trimmed());
    }
    // The result of write() need not be tested here, because QSaveFile remembers a write error and
    // commit() then fails, leaving the old file in place.
    file.write(withEntry(text, kDefaultGroup, mimeType, ids.join(u';') + u';').toUtf8());
    if (!file.commit())
        return failed(file, false);
    return std::nullopt;
}

} // namespace vx::MimeAppsList
