#include "Features/Torrents/Views/Import/DownloadFolderChooser.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/FileDialogAnswer.h"

#include <QFileDialog>

namespace vx {

QCoro::Task<std::optional<QString>> chooseDownloadFolder(QWidget* host, QString startFolder)
{
    auto* dialog = new QFileDialog(host, localizedText(QStringLiteral("Choose Download Folder")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!startFolder.isEmpty())
        dialog->setDirectory(startFolder);
    const FileDialogAnswer answer = co_await fileDialogAnswer(dialog);
    if (!answer || answer->isEmpty() || !answer->first().isLocalFile())
        co_return std::nullopt;
    co_return answer->first().toLocalFile();
}

} // namespace vx
