#pragma once

#include "Shared/Platform/Neighbours/ExternalImportInterfaces.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace vx {

class UserDefaults;

// The system clipboard as the monitor sees it. The change count moves whenever
// the contents change (see QtClipboardPasteboard in Shared/UI).
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual quint64 changeCount() const = 0;
    virtual std::optional<QString> string() const = 0;
};

// Offers magnet links that the user copies anywhere to the import coordinator,
// while "clipboardMagnetMonitoringEnabled" is on. Polls the clipboard's change
// count every 0.7 s; links the application copies or pastes itself are passed
// over once (suppressNextClipboardMagnetLink). Main thread only.
class ClipboardMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr const char* monitoringEnabledKey = "clipboardMagnetMonitoringEnabled";
    static constexpr int linkLimit = 10;

    struct Dependencies {
        std::shared_ptr<UserDefaults> defaults;
        std::shared_ptr<Pasteboard> pasteboard;
        MagnetLinkExtractor extractMagnetLinks;
        ExternalImportHandling* importCoordinator = nullptr; // not owned; outlives the monitor
        std::chrono::milliseconds pollInterval { 700 };
    };

    explicit ClipboardMonitor(Dependencies dependencies, QObject* parent = nullptr);
    ~ClipboardMonitor() override;

    // The process-wide monitor: installShared() is called once by the composition
    // root; shared() before that is a programming error.
    static void installShared(Dependencies dependencies);
    static ClipboardMonitor& shared();
    static bool hasShared();

    void setMonitoringEnabled(bool enabled, bool resetClipboardBaseline);
    void disableMonitoring();
    void suppressNextClipboardMagnetLink(const QString& text);
    void pollPasteboard();
    void handleClipboardMagnetLinks(const QStringList& links);

    bool isMonitoring() const { return timer_ != nullptr; }
    QSet<QString> suppressedMagnetLinks() const { return suppressedMagnetLinks_; }

private:
    Dependencies deps_;
    QPointer<QTimer> timer_;
    quint64 lastChangeCount_ = 0;
    QSet<QString> suppressedMagnetLinks_;
};

} // namespace vx
