#pragma once

#include "Features/Settings/Views/OpenSourceLicenseTexts.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vx {

// One library the application ships (links, or loads through Qt's plug-ins),
// with its licence text among the licence resources.
struct ThirdPartyLibrary {
    QString name;
    QString license; // SPDX expression
    QString resourceName; // base name of its ".txt" resource
    // The version the library reports at run time; empty where it cannot say
    // without being loaded for that purpose alone.
    QString (*version)() = nullptr;
    // Beginnings of the shared-object names ("libQt6", "libssl.so") that are this library.
    QStringList sharedObjectPrefixes;
};

// Every shipped library, in the order the notices list them. The one table the
// "Third-Party Notices" are made from.
const std::vector<ThirdPartyLibrary>& thirdPartyLibraries();

// The library a shared-object name ("libQt6Core.so.6") belongs to, by the
// longest matching prefix; none for another name.
const ThirdPartyLibrary* thirdPartyLibraryForSharedObject(const QString& sharedObjectName);
// The C and C++ runtimes and the GL dispatch libraries: parts of the system,
// not shipped with the application.
bool isSystemRuntime(const QString& sharedObjectName);

// The notices text: per library a heading with its name, reported version and
// licence, then its resource text (empty when the resource is missing or
// unreadable). Reads files: call it off the main thread.
QString composeThirdPartyNotices(const std::vector<ThirdPartyLibrary>& libraries = thirdPartyLibraries(),
    const QString& root = QString::fromLatin1(OpenSourceLicenseTexts::resourceRoot));

} // namespace vx
