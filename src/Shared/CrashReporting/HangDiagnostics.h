#pragma once

#include "Shared/CrashReporting/AppPresentationState.h"
#include "Shared/CrashReporting/CrashEvent.h"

#include <QStringList>

#include <optional>

namespace vx {

// Where a hang event comes from.
enum class AppHangSource {
    AppHang, // the client's in-process app-hang tracking: mechanism "AppHang" or a type containing "App Hang"
    MetricKit, // the platform's hang diagnostics: mechanism "mx_hang_diagnostic" or type "MXHangDiagnostic"
};
QString tagValue(AppHangSource source); // "app-hang", "metrickit"

// Mechanism and exception names of the diagnostic reports the filter knows.
namespace CrashDiagnosticNames {
    inline const QString appHangMechanism = QStringLiteral("AppHang");
    inline const QString hangDiagnosticMechanism = QStringLiteral("mx_hang_diagnostic");
    inline const QString hangDiagnosticType = QStringLiteral("MXHangDiagnostic");
    inline const QString diskWriteMechanism = QStringLiteral("mx_disk_write_exception");
    inline const QString diskWriteType = QStringLiteral("MXDiskWriteException");
}

// The filter every event passes before it is stored and sent: it drops
// disk-write reports whose stacks show a known writer (the torrent engine's
// disk access, the log file writer, a bare C-library writing thread) and groups
// hang reports by a cause category read from their frames (fingerprint, tags
// "app_hang.category" and "app_hang.source", and for app-hang events the
// presentation tags). Every other event passes unchanged. Pure and thread-safe.
namespace HangDiagnostics {

    // Function, package, module and file name of a frame, those present, joined by blanks.
    QString frameText(const CrashStackFrame& frame);
    // The event's own frames, then each exception's, then each thread's.
    QStringList allFrameTexts(const CrashEvent& event);

    bool isMetricKitDiskWriteEvent(const CrashEvent& event);
    std::optional<AppHangSource> appHangSource(const CrashEvent& event);
    // "torrent-refresh", "modal-alert", "coredata-runloop", "swiftui-alert-layout",
    // "appkit-kvo-appearance", "swiftui-layout" (first match wins), else "other".
    QString appHangCategory(const QStringList& frameTexts);

    // The event to send, or none to drop it.
    std::optional<CrashEvent> filterEvent(CrashEvent event, const QString& appHangFingerprint,
        const std::optional<QString>& executableName, const std::optional<AppPresentationSnapshot>& presentation);

} // namespace HangDiagnostics

} // namespace vx
