#pragma once

#include "Features/Torrents/Model/MagnetLinks/MagnetLinkExtraction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace vx {

// What the import flow offers the platform services: link extraction and the
// entry for links that arrive from outside the main window. The import flow
// supplies the real implementations; the composition root hands them in.

// extractMagnetLinks(from:limit:): never fails; a text without links gives an empty result.
using MagnetLinkExtractor = std::function<MagnetLinkExtraction(const QString& text, int limit)>;

// The one import coordinator of the process (ExternalImportCoordinator).
class ExternalImportHandling {
public:
    virtual ~ExternalImportHandling() = default;
    // Handles opened files and links (".torrent" files, "magnet" links); more than
    // 10 ask for the import-limit confirmation first.
    virtual void handle(const QList<QUrl>& urls) = 0;
    // Shows "Torrent Limit Exceeded"; "Got it" runs `onConfirm`, "Cancel All" does nothing.
    virtual void presentImportLimitConfirmation(std::function<void()> onConfirm) = 0;
};

} // namespace vx
