/*
 * Shows a folder dialog and turns its answer into an optional local path. chooseDownloadFolder()
 * is the same dialog without a button title of its own. The work is a coroutine that is suspended
 * while the dialog is open, so the caller's event loop keeps running.
 */
#include "Features/Torrents/Views/Import/DownloadFolderChooser.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/FileDialogAnswer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vx {

namespace {

    // The folder itself, or the nearest one above it that exists: a download
    // folder not made yet still opens the dialog next to where it will be.
    QString nearestExistingFolder(const QString& path)
    {
        // With only "/data" existing, "/data/films/new" climbs to "/data/films" and then to
        // "/data", which is returned.
        QString folder = QDir::cleanPath(path);
        while (!QFileInfo(folder).isDir()) {
            const QString parent = QFileInfo(folder).path();
            // A root is its own parent; without this check the loop would never end when even the
            // root is missing.
            if (parent == folder)
                return {};
            folder = parent;
        }
        return folder;
    }

} // namespace

QCoro::Task<std::optional<QString>> chooseDownloadFolder(QWidget* host, QString startFolder)
{
    return chooseDownloadFolderWithButton(host, std::move(startFolder), QString());
}

QCoro::Task<std::optional<QString>> chooseDownloadFolderWithButton(
    QWidget* host, QString startFolder, QString buttonTitle)
{
    auto* dialog = new QFileDialog(host, localizedText(QStringLiteral("Choose Download Folder")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!buttonTitle.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, buttonTitle);
    if (const QString start = nearestExistingFolder(startFolder); !startFolder.isEmpty() && !start.isEmpty())
        dialog->setDirectory(start);
    const FileDialogAnswer answer = co_await fileDialogAnswer(dialog);
    // No answer, an empty list and a location that isn't a local file all count as no choice. The
    // dialog may be gone by now, so only the answer is read.
    if (!answer || answer->isEmpty() || !answer->first().isLocalFile())
        co_return std::nullopt;
    co_return answer->first().toLocalFile();
}

} // namespace vx
