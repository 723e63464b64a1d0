/*
 * Watches the clipboard for magnet links and passes them to the import coordinator. While the
 * timer runs, each tick queues pollPasteboard(), which compares the change count with the last one
 * seen and extracts links only after a change. handleClipboardMagnetLinks() then drops the links
 * the application announced through suppressNextClipboardMagnetLink() and hands over the rest as
 * URLs. The change count and the suppressed set are the state these steps share, so a suppression
 * has to be in place before the poll that sees the copy.
 */
#include "Shared/Platform/Clipboard/ClipboardMonitor.h"

#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"

#include <QCoreApplication>

namespace vx {

namespace {
    std::unique_ptr<ClipboardMonitor>& sharedSlot()
    {
        // Created on first use and shared by the three static functions. Installing again destroys
        // the earlier monitor, so references from shared() do not survive a second
        // installShared().
        static std::unique_ptr<ClipboardMonitor> monitor;
        return monitor;
    }
} // namespace

// The count starts at the clipboard's present state, so text copied before construction is not
// offered. It is read from deps_, which is initialised first, because the parameter has been moved
// from by then.
ClipboardMonitor::ClipboardMonitor(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
    , lastChangeCount_(deps_.pasteboard ? deps_.pasteboard->changeCount() : 0)
{
}

ClipboardMonitor::~ClipboardMonitor() = default;

void ClipboardMonitor::installShared(Dependencies dependencies)
{
    sharedSlot() = std::make_unique<ClipboardMonitor>(std::move(dependencies));
}

ClipboardMonitor& ClipboardMonitor::shared()
{
    if (!sharedSlot())
        qFatal("ClipboardMonitor::shared() before installShared()");
    return *sharedSlot();
}

bool ClipboardMonitor::hasShared()
{
    return sharedSlot() != nullptr;
}

void ClipboardMonitor::setMonitoringEnabled(bool enabled, bool resetClipboardBaseline)
{
    // Taking the present count as seen skips whatever was copied while monitoring was off. Without
    // the reset, such a change is picked up by the first poll. This happens even if the timer is
    // already running.
    if (resetClipboardBaseline && deps_.pasteboard)
        lastChangeCount_ = deps_.pasteboard->changeCount();

    if (!enabled) {
        if (timer_) {
            // Deleting the timer clears the QPointer, which is what makes isMonitoring() false.
            timer_->stop();
            delete timer_.data();
        }
        suppressedMagnetLinks_.clear();
        LogManager::info(QStringLiteral("[App] Clipboard magnet monitoring disabled"), LogCategory::App);
        return;
    }
    if (timer_)
        return;

    // A QTimer keeps firing inside nested event loops (menus, modal dialogs);
    // the coarse type allows the same slack as a tolerance of a fifth of a second.
    auto* timer = new QTimer(this);
    timer->setInterval(deps_.pollInterval);
    timer->setTimerType(Qt::CoarseTimer);
    connect(timer, &QTimer::timeout, this, [self = QPointer(this)] {
        // The queued call belongs to the application object, so it can outlive the monitor; the
        // QPointer is tested again when it runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    self->pollPasteboard();
            },
            Qt::QueuedConnection);
    });
    timer->start();
    timer_ = timer;
    LogManager::info(QStringLiteral("[App] Clipboard magnet monitoring enabled"), LogCategory::App);
}

void ClipboardMonitor::disableMonitoring()
{
    setMonitoringEnabled(false, false);
}

void ClipboardMonitor::suppressNextClipboardMagnetLink(const QString& text)
{
    if (!deps_.extractMagnetLinks)
        return;
    const MagnetLinkExtraction extraction = deps_.extractMagnetLinks(text, linkLimit);
    if (extraction.links.isEmpty())
        return;
    // Links are stored as the extractor returns them. The poll uses the same extractor and limit,
    // so the strings can be compared directly.
    for (const QString& link : extraction.links)
        suppressedMagnetLinks_.insert(link);
    LogManager::debug(QStringLiteral("[App] Suppressing next clipboard magnet import"), LogCategory::App);
}

void ClipboardMonitor::pollPasteboard()
{
    if (!deps_.pasteboard)
        return;
    const quint64 changeCount = deps_.pasteboard->changeCount();
    if (changeCount == lastChangeCount_)
        return;
    // Marked as seen before the checks below: a change met while the setting is off, or without
    // usable text, is not offered later.
    lastChangeCount_ = changeCount;

    if (!deps_.defaults || !deps_.defaults->value(QString::fromLatin1(monitoringEnabledKey), false).toBool())
        return;
    const std::optional<QString> text = deps_.pasteboard->string();
    if (!text || !deps_.extractMagnetLinks)
        return;
    const MagnetLinkExtraction extraction = deps_.extractMagnetLinks(*text, linkLimit);
    if (extraction.links.isEmpty())
        return;

    if (extraction.overflowCount > 0) {
        LogManager::info(QStringLiteral("[App] Clipboard magnet import limited because the batch exceeds the limit"),
            LogCategory::App);
        // Only the links already extracted are kept for the confirmation. They are imported if the
        // coordinator calls back, and the batch is dropped when there is no coordinator.
        if (deps_.importCoordinator) {
            deps_.importCoordinator->presentImportLimitConfirmation([self = QPointer(this), links = extraction.links] {
                if (self)
                    self->handleClipboardMagnetLinks(links);
            });
        }
        return;
    }
    handleClipboardMagnetLinks(extraction.links);
}

void ClipboardMonitor::handleClipboardMagnetLinks(const QStringList& links)
{
    QStringList remaining;
    for (const QString& link : links) {
        // remove() is true only if the link was in the set, so a suppression is used up by one
        // match. With A suppressed, a copy of A and B leaves B, and a later copy of A is imported.
        if (suppressedMagnetLinks_.remove(link))
            continue;
        remaining.append(link);
    }
    if (remaining.isEmpty()) {
        LogManager::debug(QStringLiteral("[App] Ignored self-copied magnet link from clipboard"), LogCategory::App);
        return;
    }

    QList<QUrl> urls;
    for (const QString& link : remaining) {
        const QUrl url(link, QUrl::StrictMode);
        // Links that fail strict parsing are dropped singly; the warning below is for a batch with
        // nothing left.
        if (url.isValid() && !url.scheme().isEmpty())
            urls.append(url);
    }
    if (urls.isEmpty()) {
        LogManager::warning(QStringLiteral("[App] Ignored invalid clipboard magnet link"), LogCategory::App);
        return;
    }

    LogManager::info(QStringLiteral("[App] Detected magnet links in clipboard; presenting import count=")
            + QString::number(urls.size()),
        LogCategory::App);
    if (deps_.importCoordinator)
        deps_.importCoordinator->handle(urls);
}

} // namespace vx
