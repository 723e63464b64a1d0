#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace vx {

class InfoBundle;

// The licence texts the application ships, as UTF-8 resources: first in the
// folder "ThirdPartyLicenses" of the resource root, then at the root itself.
// The root is ":" (the compiled-in resources); tests hand in a folder of their
// own. Every function is safe on any thread.
namespace OpenSourceLicenseTexts {

    inline constexpr auto resourceRoot = ":";
    inline constexpr auto folderName = "ThirdPartyLicenses";

    // Base names of the two texts the page shows at once.
    inline constexpr auto playerNoticeName = "libvlc"; // libVLC's notice
    inline constexpr auto lgplName = "lgpl-2.1"; // the GNU LGPL 2.1

    // Where `name`.`extension` is: in the folder, else at the root; none when
    // it is in neither.
    std::optional<QString> resourceTextPath(
        const QString& name, const QString& extension = QStringLiteral("txt"), const QString& root = resourceRoot);

    // The whole file as UTF-8. A missing file, a read failure or bytes that
    // are not UTF-8 give the empty string, silently.
    QString readText(const QString& path);
    QString loadResourceText(
        const QString& name, const QString& extension = QStringLiteral("txt"), const QString& root = resourceRoot);

    // "VXThirdPartySourceURL" when it is a string holding a valid address whose
    // scheme is exactly "https"; none in every other case.
    std::optional<QUrl> correspondingSourceURL(const InfoBundle& info);

    // libVLC's version ("3.0.24"), as the headers the build used give it: the
    // library the media worker runs.
    QString playerLibraryVersion();
    // The one-line note under the heading: "LibVLC <version> · LGPL-2.1-or-later".
    QString versionNote();
    // The title of the notice's section.
    inline QString playerNoticeTitle()
    {
        return QStringLiteral("LibVLC");
    }

} // namespace OpenSourceLicenseTexts

} // namespace vx
