/*
 * Feeds hand-made crash events to the hang and disk-write filter and checks which are dropped,
 * regrouped or passed on unchanged. Small builders make frames, exceptions and whole events, and a
 * local wrapper supplies the usual fingerprint and executable name. An empty result means the
 * event is dropped. Disk-write events are judged by their frames, hang events get a new
 * fingerprint and tags from their source and category, and other events must come out as they went
 * in.
 */
#include "Shared/CrashReporting/HangDiagnostics.h"

#include "Shared/ABTest/TelemetryTestSupport.h"

#include <gtest/gtest.h>

using namespace vx;

namespace {

const QString kFingerprint = "vendrel-app-hang";
const std::optional<QString> kExecutable = QString("vendrel");

CrashStackFrame frame(const QString& function, const std::optional<QString>& package = std::nullopt)
{
    CrashStackFrame f;
    f.function = function;
    f.package = package;
    return f;
}

// Makes a frame without a function name, as in an unsymbolicated stack, so that a rule can match
// on the package alone.
CrashStackFrame inPackage(const QString& package)
{
    CrashStackFrame f;
    f.package = package;
    return f;
}

// With an empty `frames` the exception gets no stack trace at all, not an empty one. Tests written
// with {} therefore cover the missing-trace case.
CrashException exception(std::optional<QString> type, std::optional<QString> value, std::optional<QString> mechanism,
    QList<CrashStackFrame> frames = {})
{
    CrashException e;
    e.type = std::move(type);
    e.value = std::move(value);
    e.mechanismType = std::move(mechanism);
    if (!frames.isEmpty())
        e.stackTrace = CrashStackTrace { frames };
    return e;
}

// Carries the type, the write count in the value and the mechanism together, so it is recognised
// as a disk write whatever its frames; those alone decide whether it is dropped.
CrashEvent diskWrite(QList<CrashStackFrame> frames)
{
    CrashEvent event = CrashEvent::make(CrashReportLevel::Warning);
    event.exceptions = { exception(
        "MXDiskWriteException", "totalWritesCaused 2.1 GB", "mx_disk_write_exception", std::move(frames)) };
    return event;
}

CrashEvent appHang(QList<CrashStackFrame> frames)
{
    CrashEvent event = CrashEvent::make(CrashReportLevel::Error);
    event.exceptions = { exception("App Hanging", "blocked", "AppHang", std::move(frames)) };
    return event;
}

CrashEvent hangDiagnostic(QList<CrashStackFrame> frames)
{
    CrashEvent event = CrashEvent::make(CrashReportLevel::Error);
    event.exceptions = { exception("MainThreadHang", "blocked", "mx_hang_diagnostic", std::move(frames)) };
    return event;
}

// Defaults to no presentation snapshot and the executable "vendrel". The result is nullopt when
// the event is to be dropped.
std::optional<CrashEvent> filter(const CrashEvent& event,
    std::optional<AppPresentationSnapshot> presentation = std::nullopt, std::optional<QString> executable = kExecutable)
{
    return HangDiagnostics::filterEvent(event, kFingerprint, executable, presentation);
}

} // namespace

TEST(HangDiagnostics, FrameTextJoinsThePresentParts)
{
    CrashStackFrame f;
    EXPECT_EQ(HangDiagnostics::frameText(f), "");
    // File name is set before package and module, yet comes last in the text: the order is
    // function, package, module, file name, with single spaces and nothing for absent parts.
    f.function = "vx::LibtorrentWrapper::getAllTorrentStatus()";
    f.fileName = "LibtorrentWrapper.cpp";
    EXPECT_EQ(HangDiagnostics::frameText(f), "vx::LibtorrentWrapper::getAllTorrentStatus() LibtorrentWrapper.cpp");
    f.package = "/usr/bin/vendrel";
    f.module = "vendrel";
    EXPECT_EQ(HangDiagnostics::frameText(f),
        "vx::LibtorrentWrapper::getAllTorrentStatus() /usr/bin/vendrel vendrel LibtorrentWrapper.cpp");
}

TEST(HangDiagnostics, DiskWriteRecognition)
{
    EXPECT_TRUE(HangDiagnostics::isMetricKitDiskWriteEvent(diskWrite({})));

    // Without a mechanism, the type together with "totalWritesCaused" somewhere in the value is
    // enough.
    CrashEvent byType = CrashEvent::make(CrashReportLevel::Warning);
    byType.exceptions = { exception("MXDiskWriteException", "writes: totalWritesCaused", std::nullopt) };
    EXPECT_TRUE(HangDiagnostics::isMetricKitDiskWriteEvent(byType));
    byType.exceptions[0].value = "TOTALWRITESCAUSED"; // the value test is case-sensitive
    EXPECT_FALSE(HangDiagnostics::isMetricKitDiskWriteEvent(byType));
    // A different mechanism does not rule the event out as long as type and value match.
    byType.exceptions[0].mechanismType = "other";
    byType.exceptions[0].value = "totalWritesCaused";
    EXPECT_TRUE(HangDiagnostics::isMetricKitDiskWriteEvent(byType));
    // The type alone does not suffice once the value is gone.
    byType.exceptions[0].value.reset();
    EXPECT_FALSE(HangDiagnostics::isMetricKitDiskWriteEvent(byType));

    // An event with two exceptions is not treated as a disk write, even if both would qualify
    // alone. Its frame would otherwise match the drop rule for engine disk access.
    CrashEvent two = diskWrite({ frame("libtorrent::aux::readwrite") });
    two.exceptions.append(two.exceptions.first());
    EXPECT_FALSE(HangDiagnostics::isMetricKitDiskWriteEvent(two));
    EXPECT_TRUE(filter(two)); // never dropped, whatever its frames
}

TEST(HangDiagnostics, DiskWriteDropRules)
{
    // Three independent rules lead to a drop. An engine frame needs both "libtorrent" and
    // "readwrite", in any case. A log frame must be the writer or the queued closure; the plain
    // log() entry point is not enough. A bare thread must consist of pthread, the executable, the
    // C library and the kernel library, where repeats are fine but one foreign library or one
    // frame without a package breaks the match.
    const struct {
        const char* name;
        CrashEvent event;
        bool dropped;
    } cases[] = {
        { "engine disk access, any case", diskWrite({ frame("LIBTORRENT::aux::ReadWrite(...)") }), true },
        { "engine without readwrite", diskWrite({ frame("libtorrent::aux::session_impl::on_tick") }), false },
        { "log writer (other rendering)", diskWrite({ frame("closure in LogManager.log") }), true },
        { "log writer C++", diskWrite({ frame("vx::LogManagerPrivate::writeLine(vx::LineRecord const&)") }), true },
        { "log queue closure C++",
            diskWrite({ frame("vx::LogManager::log(vx::LogLevel, QString const&)::{lambda()#1}::operator()() const") }),
            true },
        { "log entry point itself", diskWrite({ frame("vx::LogManager::log(vx::LogLevel, QString const&)") }), false },
        { "bare writing thread",
            diskWrite({ inPackage("/usr/lib/system/libsystem_pthread.dylib"), inPackage("/Applications/x/vendrel"),
                inPackage("/Applications/x/vendrel"), inPackage("/Applications/x/vendrel"),
                inPackage("/usr/lib/system/libsystem_c.dylib"), inPackage("/usr/lib/system/libsystem_c.dylib"),
                inPackage("/usr/lib/system/libsystem_kernel.dylib") }),
            true },
        { "bare thread with another library",
            diskWrite({ inPackage("libsystem_pthread.dylib"), inPackage("vendrel"), inPackage("libz.dylib"),
                inPackage("libsystem_c.dylib"), inPackage("libsystem_kernel.dylib") }),
            false },
        { "bare thread with a frame without package",
            diskWrite({ inPackage("libsystem_pthread.dylib"), inPackage("vendrel"), CrashStackFrame {},
                inPackage("libsystem_c.dylib"), inPackage("libsystem_kernel.dylib") }),
            false },
        { "no frames at all", diskWrite({}), false },
    };
    // Dropped means no value came back, hence the negation before comparing with the table.
    for (const auto& c : cases)
        EXPECT_EQ(!filter(c.event).has_value(), c.dropped) << c.name;

    // Without an executable name the bare-thread rule never holds.
    const CrashEvent bare = diskWrite({ inPackage("libsystem_pthread.dylib"), inPackage("vendrel"),
        inPackage("libsystem_c.dylib"), inPackage("libsystem_kernel.dylib") });
    // The same stack is dropped here and kept below: the rule has to match a package against the
    // executable, so it needs a name to compare with.
    EXPECT_FALSE(filter(bare));
    EXPECT_TRUE(filter(bare, std::nullopt, std::nullopt));
    EXPECT_TRUE(filter(bare, std::nullopt, QString()));

    // Frames are searched in the event's own trace and its threads too.
    CrashEvent viaThread = diskWrite({});
    // The exception has no trace, so the match can come only from the thread. Both words stand in
    // one frame, with other text around them.
    viaThread.threads = { CrashThread { "io", false, CrashStackTrace { { frame("x libtorrent y readwrite z") } } } };
    EXPECT_FALSE(filter(viaThread));
}

TEST(HangDiagnostics, TypeWithoutWriteCountIsNotADiskWriteAndPassesUnchanged)
{
    CrashEvent event = CrashEvent::make(CrashReportLevel::Warning);
    // The frame would satisfy the engine rule, but the value lacks the write count, so that rule
    // is not reached.
    event.exceptions
        = { exception("MXDiskWriteException", "some value", std::nullopt, { frame("libtorrent::readwrite") }) };
    event.fingerprint = QStringList { "keep" };
    const auto result = filter(event);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->fingerprint, event.fingerprint);
    // The tags stay unset; an empty map would already be a change.
    EXPECT_EQ(result->tags, std::nullopt);
}

// A hang is recognised by exception type or by mechanism, and the two kinds of source are ranked
// when both are present.
TEST(HangDiagnostics, SourceRecognition)
{
    CrashEvent event = CrashEvent::make(CrashReportLevel::Error);
    EXPECT_EQ(HangDiagnostics::appHangSource(event), std::nullopt);
    // No mechanism is given here, so the type text alone marks the hang.
    event.exceptions = { exception("Fatal app hang detected", std::nullopt, std::nullopt) };
    EXPECT_EQ(HangDiagnostics::appHangSource(event), AppHangSource::AppHang);
    event.exceptions = { exception("MXHangDiagnostic", std::nullopt, std::nullopt) };
    EXPECT_EQ(HangDiagnostics::appHangSource(event), AppHangSource::MetricKit);
    // App-hang marks win over diagnostic marks, wherever they are.
    event.exceptions.append(exception("x", std::nullopt, "AppHang"));
    EXPECT_EQ(HangDiagnostics::appHangSource(event), AppHangSource::AppHang);
    event.exceptions = { exception("apphang", std::nullopt, "apphang") }; // mechanism compared exactly
    EXPECT_EQ(HangDiagnostics::appHangSource(event), std::nullopt);
}

// The categories are ranked, not taken from the first matching frame: the opening row has an alert
// frame on top of a wrapper frame and still yields "torrent-refresh". A stack without a known
// mark, or without frames, falls back to "other".
TEST(HangDiagnostics, CategoryTable)
{
    const struct {
        QStringList frames;
        const char* category;
    } cases[] = {
        { { "-[NSAlert runModal]", "vx::LibtorrentWrapper::getAllTorrentStatus()" }, "torrent-refresh" },
        { { "libtorrent::torrent_handle::sync_call_ret<...>" }, "torrent-refresh" },
        { { "boost::asio::io_context::run()" }, "torrent-refresh" },
        { { "vx::RefreshTorrentStatusesUseCase::execute()" }, "torrent-refresh" },
        { { "QDialog::exec() runmodal" }, "modal-alert" },
        { { "-[NSManagedObjectContext save:]" }, "coredata-runloop" },
        { { "MakeAlertStorage" }, "swiftui-alert-layout" },
        { { "objc_sync_enter" }, "appkit-kvo-appearance" },
        { { "AttributeGraph::update" }, "swiftui-layout" },
        { { "QWidget::repaint()" }, "other" },
        { {}, "other" },
    };
    // The joined frames are printed on failure, since the category alone would not tell which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(HangDiagnostics::appHangCategory(c.frames), c.category) << c.frames.join(" | ").toStdString();
}

TEST(HangDiagnostics, HangGroupingFingerprintsAndTags)
{
    const AppPresentationSnapshot activeWithWindow { true, false, true };

    CrashEvent hang = appHang({ frame("-[NSAlert runModal]"), frame("vx::LibtorrentWrapper::getTorrentStatus()") });
    // One tag clashes with a presentation tag and one does not: the stale value must be
    // overwritten by the snapshot, while the unrelated tag survives.
    hang.tags = QMap<QString, QString> { { "app.active", "stale" }, { "keep", "me" } };
    auto result = filter(hang, activeWithWindow);
    ASSERT_TRUE(result);
    // Two elements, the common prefix and the category, so hangs of one category fall into one
    // group whatever their exact frames.
    EXPECT_EQ(result->fingerprint, (QStringList { kFingerprint, "torrent-refresh" }));
    const QMap<QString, QString> expected { { "app_hang.category", "torrent-refresh" },
        { "app_hang.source", "app-hang" }, { "app.active", "true" }, { "app.hidden", "false" },
        { "app.window_visible", "true" }, { "keep", "me" } };
    EXPECT_EQ(result->tags, expected);

    // Before the first snapshot: category and source only.
    result = filter(appHang({}));
    ASSERT_TRUE(result);
    EXPECT_EQ(
        result->tags, (QMap<QString, QString> { { "app_hang.category", "other" }, { "app_hang.source", "app-hang" } }));

    // Diagnostic hangs get three fingerprint elements and never the presentation tags.
    result = filter(hangDiagnostic({ frame("QDialog::exec() runModal") }), activeWithWindow);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->fingerprint, (QStringList { kFingerprint, "metrickit", "modal-alert" }));
    EXPECT_EQ(result->tags,
        (QMap<QString, QString> { { "app_hang.category", "modal-alert" }, { "app_hang.source", "metrickit" } }));
}

// The event has a frame that names the wrapper, a fingerprint and tags, and a snapshot is
// available, yet none of this may trigger the hang handling because the exception is a plain
// signal.
TEST(HangDiagnostics, OrdinaryEventsPassUntouched)
{
    CrashEvent event = CrashEvent::make(CrashReportLevel::Error);
    event.message = "Torrent import blocked by an existing database record";
    event.fingerprint = QStringList { "torrent_import_persisted_record_conflict" };
    event.tags = QMap<QString, QString> { { "torrent.import.source", "magnet" } };
    event.exceptions = { exception("SIGSEGV", "Fatal signal", "signalhandler", { frame("LibtorrentWrapper") }) };
    const auto result = filter(event, AppPresentationSnapshot { true, true, true });
    ASSERT_TRUE(result);
    // Comparing the full JSON catches an added tag or a replaced fingerprint as well as a changed
    // message.
    EXPECT_EQ(result->toJson(), event.toJson());
}
