#include "Features/Torrents/Views/AddTorrent/AddTorrentSheet.h"

namespace vx {

AddTorrentSheet::AddTorrentSheet(Callbacks callbacks, QWidget* parent)
    : QDialog(parent)
    , callbacks_(std::move(callbacks))
{
}

AddTorrentSheet::~AddTorrentSheet() = default;

void AddTorrentSheet::setMode(Mode mode)
{
    if (mode_ == mode)
        return;
    mode_ = mode;
    Q_EMIT modeChanged(mode);
}

void AddTorrentSheet::setMagnetLink(const QString& text)
{
    if (magnetLink_ == text)
        return;
    magnetLink_ = text;
    Q_EMIT magnetLinkChanged(text);
}

} // namespace vx
