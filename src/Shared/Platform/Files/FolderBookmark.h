#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace vx {

// A remembered folder: a small JSON record of its absolute path plus the device
// and inode seen when the bookmark was made ({"path", "device", "inode"}).
// Resolving finds the folder again by its path: a path that is gone fails
// ("missing"); a path that now holds another inode resolves but is "stale".
namespace FolderBookmark {

    struct Failure {
        QString description; // the system's wording, fit for a log line
    };
    struct Resolved {
        QString path;
        bool isStale = false;
    };

    // The bookmark of an existing folder or file at `path` (made absolute and cleaned).
    std::variant<QByteArray, Failure> create(const QString& path);
    std::variant<Resolved, Failure> resolve(const QByteArray& bookmark);

} // namespace FolderBookmark

} // namespace vx
