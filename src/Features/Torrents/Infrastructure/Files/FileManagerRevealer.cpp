/*
 * Sends file manager requests over D-Bus and falls back to opening a folder when the bus is not
 * connected or the call fails. showFolder suspends until the reply and returns the outcome, while
 * showItem returns at once and leaves a watcher to run the fallback later.
 */
#include "Features/Torrents/Infrastructure/Files/FileManagerRevealer.h"

#include "Features/Torrents/Infrastructure/Files/DownloadTargetPaths.h"
#include "Shared/Platform/Process/ChildProcessDescriptors.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace vx {

namespace {
    const QString kService = QStringLiteral("org.freedesktop.FileManager1");
    const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
    const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");

    QDBusMessage showCall(const QString& method, const QString& path)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        // Both methods take a list of URIs and a startup ID, which is left empty here. Full
        // encoding turns a space in the path into "%20".
        call.setArguments({ QStringList { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) }, QString() });
        return call;
    }
} // namespace

FileManagerRevealer::FileManagerRevealer(QDBusConnection bus, FolderOpener openFolder)
    : bus_(std::move(bus))
    , openFolder_(std::move(openFolder))
{
}

bool FileManagerRevealer::openFolderWithXdgOpen(const QString& folderPath)
{
    // An absolute file URL cannot be mistaken for an option of xdg-open.
    return startDetachedProcess(
        QStringLiteral("xdg-open"), { QUrl::fromLocalFile(folderPath).toString(QUrl::FullyEncoded) });
}

QCoro::Task<bool> FileManagerRevealer::showFolder(QString folderPath)
{
    if (bus_.isConnected()) {
        const QDBusPendingCall pending
            = bus_.asyncCall(showCall(QStringLiteral("ShowFolders"), folderPath), callTimeoutMs);
        const QDBusMessage reply = co_await pending;
        // An error reply, a time-out included, falls through to the opener. openFolder_ is read
        // after the suspension, so this object must outlive the task.
        if (reply.type() == QDBusMessage::ReplyMessage)
            co_return true;
    }
    co_return openFolder_ ? openFolder_(folderPath) : false;
}

void FileManagerRevealer::showItem(const QString& itemPath)
{
    const QString folder = downloadtargets::parentPath(downloadtargets::standardizedPath(itemPath));
    if (!bus_.isConnected()) {
        if (openFolder_)
            openFolder_(folder);
        return;
    }
    const QDBusPendingCall pending = bus_.asyncCall(showCall(QStringLiteral("ShowItems"), itemPath), callTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(pending);
    // The lambda holds its own copies of the folder and the opener, so the fallback still works if
    // the revealer is gone by then.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder, openFolder = openFolder_] {
        if (watcher->isError() && openFolder)
            openFolder(folder);
        // The watcher has no parent and must free itself; deleteLater waits until its own signal
        // has finished.
        watcher->deleteLater();
    });
}

} // namespace vx
