#include "Features/Torrents/Views/Import/DownloadFolderChooser.h"

#include "Shared/Platform/Localization/LocalizedText.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace vx {

QCoro::Task<std::optional<QString>> chooseDownloadFolder(QWidget* host, QString startFolder)
{
    QPointer<QFileDialog> dialog = new QFileDialog(host, localizedText(QStringLiteral("Choose Download Folder")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!startFolder.isEmpty())
        dialog->setDirectory(startFolder);
    if (host)
        dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    QFileDialog* watched = dialog.data();
    const int result = co_await qCoro(watched, &QFileDialog::finished);
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

} // namespace vx
