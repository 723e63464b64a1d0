#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>

#include <functional>

namespace vx {

// Shows download targets in the desktop's file manager through the
// freedesktop.org interface org.freedesktop.FileManager1 on the session bus:
// ShowFolders opens a folder, ShowItems opens the containing folder with the
// item selected. When no file manager answers, the containing folder is opened
// by `openFolder` instead. A downloaded file is never opened itself.
//
// Main thread only.
class FileManagerRevealer {
public:
    // Opens a folder with the desktop's default handler; true when that started.
    using FolderOpener = std::function<bool(const QString& folderPath)>;

    static constexpr int callTimeoutMs = 5000;

    explicit FileManagerRevealer(
        QDBusConnection bus = QDBusConnection::sessionBus(), FolderOpener openFolder = &openFolderWithXdgOpen);

    // Opens the folder; true when the file manager (or the fallback) accepted it.
    QCoro::Task<bool> showFolder(QString folderPath);
    // Selects the item in its folder; the answer of the bus is not awaited.
    void showItem(const QString& itemPath);

    // Runs "xdg-open <file URL of the folder>" without a shell.
    static bool openFolderWithXdgOpen(const QString& folderPath);

private:
    QDBusConnection bus_;
    FolderOpener openFolder_;
};

} // namespace vx
