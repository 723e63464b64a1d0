/*
 * Holds the table of bundled libraries and answers two questions from it: which entry a shared
 * object belongs to, and what the combined notices text says. Each entry pairs a name and licence
 * with a notice resource, an optional function that yields the version, and file-name prefixes.
 * The version functions run when the notices are composed, not when the table is built, and an
 * empty result simply leaves the number out of the heading.
 */
#include "Features/Settings/Views/ThirdPartyLibraries.h"

#include "EngineBridge/LibtorrentWrapper.h"

#include <QtGlobal>

#include <archive.h>
#include <boost/version.hpp>
#include <dlfcn.h>
#include <openssl/crypto.h>
#include <sqlite3.h>
#include <unicode/uversion.h>

namespace vx {

namespace {

    QString qtVersion()
    {
        // qVersion() reports the Qt loaded at run time, which can differ from the one compiled
        // against.
        return QString::fromLatin1(qVersion());
    }

    QString qcoroVersion()
    {
        // Fixed at compile time: the build must define the macro as a string literal.
        return QStringLiteral(VX_QCORO_VERSION);
    }

    QString libtorrentVersion()
    {
        return QString::fromStdString(LibtorrentWrapper::getVersion());
    }

    // Boost is used through its headers only: the release they come from.
    QString boostVersion()
    {
        // The macro separates its numbers with underscores, so major_minor becomes major.minor.
        return QString::fromLatin1(BOOST_LIB_VERSION).replace(QLatin1Char('_'), QLatin1Char('.'));
    }

    QString openSSLVersion()
    {
        // This selector yields the bare version number instead of the longer text with name and
        // date.
        return QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION_STRING));
    }

    QString vlcVersion()
    {
        return OpenSourceLicenseTexts::playerLibraryVersion();
    }

    QString archiveVersion()
    {
        // The library reports its name in front of the number, and the heading already has the
        // name. A string without that prefix is returned unchanged.
        QString version = QString::fromLatin1(archive_version_string());
        const QString prefix = QStringLiteral("libarchive ");
        return version.startsWith(prefix) ? version.mid(prefix.size()) : version;
    }

    QString icuVersion()
    {
        // ICU fills an array of numeric fields, and u_versionToString() joins them with dots,
        // dropping trailing zero fields. The buffer has the size ICU defines for this text.
        UVersionInfo info {};
        u_getVersion(info);
        char text[U_MAX_VERSION_STRING_LENGTH] = {};
        u_versionToString(info, text);
        return QString::fromLatin1(text);
    }

    QString sqliteVersion()
    {
        return QString::fromLatin1(sqlite3_libversion());
    }

    // GStreamer is loaded by Qt Multimedia's back end, not linked: ask the
    // library itself (the handle stays open; GLib types cannot be unloaded).
    QString gstreamerVersion()
    {
        // A system without the library gives an empty version, not an error.
        void* library = dlopen("libgstreamer-1.0.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!library)
            return {};
        using VersionFunction = void (*)(unsigned*, unsigned*, unsigned*, unsigned*);
        // dlsym() returns an untyped pointer, so the type above must match the signature of
        // gst_version(): nothing checks it.
        auto version = reinterpret_cast<VersionFunction>(dlsym(library, "gst_version"));
        if (!version)
            return {};
        unsigned major = 0, minor = 0, micro = 0, nano = 0;
        // The function writes four numbers, so all four need a target, though nano is not shown.
        version(&major, &minor, &micro, &nano);
        return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(micro);
    }

    std::vector<ThirdPartyLibrary> makeTable()
    {
        auto prefixes = [](std::initializer_list<const char*> list) {
            QStringList result;
            for (const char* prefix : list)
                result.append(QString::fromLatin1(prefix));
            return result;
        };
        // The values follow the field order of ThirdPartyLibrary: name, licence, notice resource,
        // version function, prefixes. A nullptr function means no version is shown. Prefixes may
        // overlap, as "libQt6" and "libQt6WebEngine" do, because the lookup prefers the longest.
        // The order here is the order of the notices when the whole table is passed on.
        return {
            { QStringLiteral("Qt 6"), QStringLiteral("LGPL-3.0-only"), QStringLiteral("qt6"), qtVersion,
                prefixes({ "libQt6" }) },
            // Loaded with the activity pages' web-view module only.
            { QStringLiteral("Qt WebEngine (with Chromium)"), QStringLiteral("LGPL-3.0-only AND BSD-3-Clause"),
                QStringLiteral("qt6-webengine"), nullptr, prefixes({ "libQt6WebEngine" }) },
            { QStringLiteral("QCoro"), QStringLiteral("MIT"), QStringLiteral("qcoro"), qcoroVersion,
                prefixes({ "libQCoro6" }) },
            { QStringLiteral("libtorrent-rasterbar"), QStringLiteral("BSD-3-Clause"),
                QStringLiteral("libtorrent-rasterbar"), libtorrentVersion, prefixes({ "libtorrent-rasterbar.so" }) },
            { QStringLiteral("Boost"), QStringLiteral("BSL-1.0"), QStringLiteral("boost"), boostVersion,
                prefixes({ "libboost_" }) },
            { QStringLiteral("OpenSSL 3"), QStringLiteral("Apache-2.0"), QStringLiteral("openssl"), openSSLVersion,
                prefixes({ "libssl.so", "libcrypto.so" }) },
            { QStringLiteral("libVLC 3"), QStringLiteral("LGPL-2.1-or-later"),
                QString::fromLatin1(OpenSourceLicenseTexts::playerNoticeName), vlcVersion,
                prefixes({ "libvlc.so", "libvlccore.so" }) },
            { QStringLiteral("libarchive"), QStringLiteral("BSD-2-Clause"), QStringLiteral("libarchive"),
                archiveVersion, prefixes({ "libarchive.so" }) },
            { QStringLiteral("ICU 72"), QStringLiteral("Unicode-DFS-2016"), QStringLiteral("icu"), icuVersion,
                prefixes({ "libicu" }) },
            { QStringLiteral("SQLite"), QStringLiteral("blessing (public domain)"), QStringLiteral("sqlite"),
                sqliteVersion, prefixes({ "libsqlite3.so" }) },
            { QStringLiteral("GStreamer"), QStringLiteral("LGPL-2.1-or-later"), QStringLiteral("gstreamer"),
                gstreamerVersion, prefixes({ "libgst" }) },
            // The session's keyboard activity (XInput2).
            { QStringLiteral("X11 client libraries (libX11, libXi)"), QStringLiteral("MIT AND X11"),
                QStringLiteral("x11"), nullptr, prefixes({ "libX11.so", "libXi.so" }) },
        };
    }

} // namespace

const std::vector<ThirdPartyLibrary>& thirdPartyLibraries()
{
    // Built once, on the first call, and never changed afterwards, so pointers to its entries stay
    // valid while the program runs.
    static const std::vector<ThirdPartyLibrary> table = makeTable();
    return table;
}

const ThirdPartyLibrary* thirdPartyLibraryForSharedObject(const QString& sharedObjectName)
{
    // Keeps the longest matching prefix rather than the first. For "libQt6WebEngineCore.so" the Qt
    // 6 entry matches with 6 characters, then Qt WebEngine with 15 and wins. The result points
    // into the static table, so callers must not delete it; null means no entry matched.
    const ThirdPartyLibrary* best = nullptr;
    qsizetype bestLength = 0;
    for (const ThirdPartyLibrary& library : thirdPartyLibraries()) {
        for (const QString& prefix : library.sharedObjectPrefixes) {
            // With the strict comparison the earlier entry wins a tie, and an empty prefix never
            // matches.
            if (sharedObjectName.startsWith(prefix) && prefix.size() > bestLength) {
                best = &library;
                bestLength = prefix.size();
            }
        }
    }
    return best;
}

bool isSystemRuntime(const QString& sharedObjectName)
{
    // The trailing dot requires something after ".so", so a bare "libGL.so" is not matched.
    // "ld-linux" has no such ending because the loader's file name continues with the
    // architecture.
    static const QStringList runtimes {
        // C and C++ runtimes.
        QStringLiteral("libc.so."),
        QStringLiteral("libm.so."),
        QStringLiteral("libstdc++.so."),
        QStringLiteral("libgcc_s.so."),
        QStringLiteral("ld-linux"),
        // GL dispatch (libglvnd).
        QStringLiteral("libOpenGL.so."),
        QStringLiteral("libGLX.so."),
        QStringLiteral("libGL.so."),
        QStringLiteral("libEGL.so."),
    };
    for (const QString& prefix : runtimes) {
        if (sharedObjectName.startsWith(prefix))
            return true;
    }
    return false;
}

QString composeThirdPartyNotices(const std::vector<ThirdPartyLibrary>& libraries, const QString& root)
{
    QString notices;
    for (const ThirdPartyLibrary& library : libraries) {
        QString heading = library.name;
        // A missing function and one that returns an empty string are treated alike.
        const QString version = library.version ? library.version() : QString();
        if (!version.isEmpty())
            heading += QLatin1Char(' ') + version;
        heading += QStringLiteral(" \u00B7 ") + library.license;
        // Separates entries with a blank line, with none before the first.
        if (!notices.isEmpty())
            notices += QStringLiteral("\n\n");
        // The underline is as long as the finished heading: "QCoro · MIT", without a version, has
        // 11 characters and gets 11 equals signs. It must therefore be made after the version and
        // licence are appended.
        notices += heading + QLatin1Char('\n') + QString(heading.size(), QLatin1Char('=')) + QStringLiteral("\n\n");
        notices += OpenSourceLicenseTexts::loadResourceText(library.resourceName, QStringLiteral("txt"), root);
    }
    return notices;
}

} // namespace vx
