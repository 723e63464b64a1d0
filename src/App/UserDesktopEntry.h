#pragma once

#include "Shared/Platform/Desktop/XdgPaths.h"

#include <QString>

#include <optional>

namespace vx {

// The desktop entry that names this application to the desktop: the default
// torrent client and the "New Task" action need one under our id. A package
// installs it; a build run from its folder writes the user's own, pointing at
// the running executable.
namespace UserDesktopEntry {

    // The first "<id>.desktop" in applications/ of the data home and the data
    // dirs, in that order; none when there is none.
    std::optional<QString> installedEntryPath(const QString& bundleIdentifier, const XdgPaths& paths);

    // The text of the entry for `executablePath`.
    QString text(const QString& bundleIdentifier, const QString& displayName, const QString& executablePath);

    // Writes <data home>/applications/<id>.desktop when no entry of our id is
    // on the data path, with the icon it names (writeIconsIfMissing). The
    // written path, or none (one was there, or the write failed: logged).
    std::optional<QString> writeIfMissing(const QString& bundleIdentifier, const QString& displayName,
        const QString& executablePath, const XdgPaths& paths);

    // The brand's icon built into the binary (kBuiltInIconFolder, "<size>.png")
    // as <data home>/icons/hicolor/<size>x<size>/apps/<id>.png, where the
    // desktop finds the icon that the entry names; present files are kept.
    inline constexpr const char* kBuiltInIconFolder = ":/icons/app";
    void writeIconsIfMissing(const QString& bundleIdentifier, const XdgPaths& paths);

} // namespace UserDesktopEntry

} // namespace vx
