/*
 * Sorts crash events by the text of their stack frames: disk-write reports from known writers are
 * dropped, hang reports get a fingerprint and tags by cause, and the rest come back as they were.
 * filterEvent() drives it: it flattens the stacks into one string per frame, matches these against
 * fixed pattern tables and edits its own copy of the event. The tables are function-local statics
 * that are not changed after their construction, so calls share no mutable state. The order of the
 * categories and of the checks decides the result when several fit.
 */
#include "Shared/CrashReporting/HangDiagnostics.h"

#include <array>

namespace vx {

namespace {

    // A pattern matches a frame text when the text contains every part, without
    // regard to case. Most patterns have one part.
    using Pattern = QStringList;

    struct Category {
        const char* value;
        QList<Pattern> patterns;
    };

    // Order matters, as the first category with a matching frame wins. A SwiftUI frame that names
    // "MakeAlertStorage" fits both "swiftui-alert-layout" and "swiftui-layout", so the narrower
    // one has to stand before the broader one.
    const QList<Category>& categories()
    {
        static const QList<Category> table {
            { "torrent-refresh",
                { { "RefreshTorrentStatusesUseCase" }, { "SaveTorrentResumeDataUseCase" }, { "LibtorrentEngineClient" },
                    { "LibtorrentWrapper" }, { "downloadFilePathsForTorrent" }, { "getAllTorrentStatus" },
                    { "getResumeData" }, { "getTorrentStatus" }, { "torrent_handle::status" },
                    { "torrent_handle::sync_call" }, { "torrent_handle::sync_call_ret" }, { "torrent_wait" },
                    { "boost::asio::io_context" } } },
            { "modal-alert", { { "NSAlert" }, { "runModal" }, { "beginSheetModal" } } },
            { "coredata-runloop", { { "CoreData" }, { "_performRunLoopAction" }, { "NSManagedObjectContext" } } },
            { "swiftui-alert-layout", { { "MakeAlertStorage" } } },
            { "appkit-kvo-appearance", { { "NSKeyValueDependencyInfo" }, { "NSAppearance" }, { "objc_sync_enter" } } },
            { "swiftui-layout",
                { { "NSHostingView" }, { "SwiftUI" }, { "SwiftUICore" }, { "AttributeGraph" }, { "ViewGraph" },
                    { "PlatformViewHost" } } },
        };
        return table;
    }

    // The log service's file writer and the closure of its entry point that
    // queues a line for it, as other renderers name them and as our C++ symbols
    // demangle ("vx::LogManagerPrivate::writeLine(...)", "vx::LogManager::log(...)::{lambda()#1}").
    const QList<Pattern>& logWriterPatterns()
    {
        static const QList<Pattern> patterns {
            { "LogManager.writeToFile" },
            { "closure in LogManager.log" },
            { "LogManagerPrivate::writeLine" },
            { "LogManagerPrivate::flushPendingData" },
            { "LogManager::log(", "::{lambda" },
        };
        return patterns;
    }

    // The parts may occur in any order. An empty pattern would match every text, so the tables
    // must not hold one.
    bool matches(const QString& text, const Pattern& pattern)
    {
        for (const QString& part : pattern) {
            if (!text.contains(part, Qt::CaseInsensitive))
                return false;
        }
        return true;
    }

    // All parts of a pattern have to be found in the same frame; parts spread over two frames do
    // not count. An empty list of texts matches nothing.
    bool anyFrameMatches(const QStringList& texts, const QList<Pattern>& patterns)
    {
        for (const QString& text : texts) {
            for (const Pattern& pattern : patterns) {
                if (matches(text, pattern))
                    return true;
            }
        }
        return false;
    }

    QString lastPathComponent(const QString& path)
    {
        return path.section(QLatin1Char('/'), -1);
    }

    // The first exception's frames lie, library by library, in a thread start,
    // the executable, the C library and the kernel library: a bare thread that
    // writes through the C library.
    bool isBareWritingThread(const CrashEvent& event, const std::optional<QString>& executableName)
    {
        // Without the executable's name the sequence can't be checked, so the answer is no and
        // this test does not drop the event.
        if (!executableName || executableName->isEmpty() || event.exceptions.isEmpty())
            return false;
        const auto& stackTrace = event.exceptions.first().stackTrace;
        if (!stackTrace || stackTrace->frames.isEmpty())
            return false;
        QStringList libraries;
        for (const CrashStackFrame& frame : stackTrace->frames) {
            // One frame without a library leaves the sequence uncertain, so the whole trace is
            // rejected instead of the frame being skipped.
            if (!frame.package)
                return false;
            const QString library = lastPathComponent(*frame.package);
            if (library.isEmpty())
                return false;
            // Neighbouring frames of the same library collapse into one entry: pthread, pthread,
            // app, app, C, kernel becomes four entries. A library that comes back later adds a
            // further entry, and the comparison below then fails.
            if (libraries.isEmpty() || libraries.last() != library)
                libraries.append(library);
        }
        return libraries
            == QStringList { QStringLiteral("libsystem_pthread.dylib"), *executableName,
                   QStringLiteral("libsystem_c.dylib"), QStringLiteral("libsystem_kernel.dylib") };
    }

    bool hasAppHangMarks(const CrashException& exception)
    {
        return exception.mechanismType == CrashDiagnosticNames::appHangMechanism
            || (exception.type && exception.type->contains(QLatin1String("App Hang"), Qt::CaseInsensitive));
    }

    bool hasHangDiagnosticMarks(const CrashException& exception)
    {
        return exception.mechanismType == CrashDiagnosticNames::hangDiagnosticMechanism
            || exception.type == CrashDiagnosticNames::hangDiagnosticType;
    }

} // namespace

QString tagValue(AppHangSource source)
{
    return source == AppHangSource::AppHang ? QStringLiteral("app-hang") : QStringLiteral("metrickit");
}

namespace HangDiagnostics {

    QString frameText(const CrashStackFrame& frame)
    {
        QStringList parts;
        // Absent parts leave no gap. Joining the fields lets a pattern span them: function
        // "readwrite" in package "libtorrent.dylib" gives "readwrite libtorrent.dylib", which fits
        // the two-part disk pattern in filterEvent().
        for (const auto* part : { &frame.function, &frame.package, &frame.module, &frame.fileName }) {
            if (*part)
                parts.append(**part);
        }
        return parts.join(QLatin1Char(' '));
    }

    QStringList allFrameTexts(const CrashEvent& event)
    {
        // The same stack may be collected twice, once from an exception and once from a thread;
        // this does not change the outcome, as the matching asks whether some frame fits, not how
        // many.
        QStringList texts;
        const auto collect = [&texts](const std::optional<CrashStackTrace>& stackTrace) {
            if (!stackTrace)
                return;
            for (const CrashStackFrame& frame : stackTrace->frames)
                texts.append(frameText(frame));
        };
        collect(event.stackTrace);
        for (const CrashException& exception : event.exceptions)
            collect(exception.stackTrace);
        for (const CrashThread& thread : event.threads)
            collect(thread.stackTrace);
        return texts;
    }

    bool isMetricKitDiskWriteEvent(const CrashEvent& event)
    {
        if (event.exceptions.size() != 1)
            return false;
        const CrashException& exception = event.exceptions.first();
        if (exception.mechanismType == CrashDiagnosticNames::diskWriteMechanism)
            return true;
        // The type alone is not enough: the value must also hold "totalWritesCaused" in this exact
        // case, and an absent value means no.
        return exception.type == CrashDiagnosticNames::diskWriteType && exception.value
            && exception.value->contains(QLatin1String("totalWritesCaused"), Qt::CaseSensitive);
    }

    std::optional<AppHangSource> appHangSource(const CrashEvent& event)
    {
        // Two passes, so that an app-hang mark on a later exception still beats a hang-diagnostic
        // mark on an earlier one; a single loop would let their order decide.
        for (const CrashException& exception : event.exceptions) {
            if (hasAppHangMarks(exception))
                return AppHangSource::AppHang;
        }
        for (const CrashException& exception : event.exceptions) {
            if (hasHangDiagnosticMarks(exception))
                return AppHangSource::MetricKit;
        }
        return std::nullopt;
    }

    QString appHangCategory(const QStringList& frameTexts)
    {
        for (const Category& category : categories()) {
            if (anyFrameMatches(frameTexts, category.patterns))
                return QString::fromLatin1(category.value);
        }
        return QStringLiteral("other");
    }

    std::optional<CrashEvent> filterEvent(CrashEvent event, const QString& appHangFingerprint,
        const std::optional<QString>& executableName, const std::optional<AppPresentationSnapshot>& presentation)
    {
        if (isMetricKitDiskWriteEvent(event)) {
            const QStringList texts = allFrameTexts(event);
            if (anyFrameMatches(texts, { { QStringLiteral("libtorrent"), QStringLiteral("readwrite") } }))
                return std::nullopt;
            if (anyFrameMatches(texts, logWriterPatterns()))
                return std::nullopt;
            if (isBareWritingThread(event, executableName))
                return std::nullopt;
        }

        const auto source = appHangSource(event);
        if (!source)
            return event;
        const QString category = appHangCategory(allFrameTexts(event));
        // The extra element keeps the two sources in separate groups: for "modal-alert" one gets
        // the given fingerprint, "metrickit" and "modal-alert", the other just the given
        // fingerprint and "modal-alert".
        if (*source == AppHangSource::MetricKit)
            event.fingerprint = QStringList { appHangFingerprint, QStringLiteral("metrickit"), category };
        else
            event.fingerprint = QStringList { appHangFingerprint, category };

        // Starts from the tags the event already has. Later inserts replace equal keys, so the
        // presentation tags win over both the old ones and the two set here.
        QMap<QString, QString> tags = event.tags.value_or(QMap<QString, QString> {});
        tags.insert(QStringLiteral("app_hang.category"), category);
        tags.insert(QStringLiteral("app_hang.source"), tagValue(*source));
        if (*source == AppHangSource::AppHang && presentation)
            tags.insert(presentation->crashReportTags());
        event.tags = tags;
        return event;
    }

} // namespace HangDiagnostics

} // namespace vx
