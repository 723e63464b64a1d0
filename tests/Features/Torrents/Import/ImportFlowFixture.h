#pragma once

// The import flow over a real task store: the engine client on a loopback
// bridge session, the SQLite task store in a sandbox (the use-case fixture),
// with a confirmation presenter and alert presenter that only record, and
// gates that let a test hold a preview, a file read or a pause between preview
// rounds until it releases them. Nothing waits for the wall clock.

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Import/AddTorrentConfirmationPresenting.h"
#include "Features/Torrents/Import/ImportAlertPresenting.h"
#include "Features/Torrents/Import/TorrentImportFlowController.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Diagnostics/MemoryMonitor.h"

#include "UseCaseFixture.h"
#include "support/RecordingBreadcrumbs.h"

#include <gtest/gtest.h>

#include <QHash>

#include <chrono>
#include <filesystem>
#include <memory>

namespace vx::test {

// Opens panels in name only: remembers which models are shown and runs the
// close handler once when a panel is closed.
class RecordingConfirmationPresenter final : public AddTorrentConfirmationPresenting {
public:
    QList<AddTorrentConfirmationWindowModel*> presented; // in presentation order, closed ones included
    QHash<quint64, std::function<void()>> openPanels;
    int closeCount = 0;

    void present(AddTorrentConfirmationWindowModel* model, std::function<void()> onClose) override
    {
        presented.append(model);
        openPanels.insert(model->id().value, std::move(onClose));
    }
    void close(AddTorrentConfirmationWindowModel* model) override
    {
        ++closeCount;
        const auto onClose = openPanels.take(model->id().value);
        if (onClose)
            onClose();
    }
    QWidget* panel(const AddTorrentConfirmationWindowModel*) const override { return nullptr; }
    QWidget* activePanel() const override { return nullptr; }
    void showStartPicker(const QRect&, AddTorrentConfirmationWindowModel*) override { }
    void closeStartPicker() override { }
    void showGroupPicker(const QRect&, AddTorrentConfirmationWindowModel*) override { }
    void closeGroupPicker() override { }

    bool isOpen(const AddTorrentConfirmationWindowModel* model) const { return openPanels.contains(model->id().value); }
    // The user closes the panel with its window button.
    void userCloses(AddTorrentConfirmationWindowModel* model) { close(model); }
};

// Records every alert and answers it with the test's choice (the first button by default).
class RecordingAlertPresenter final : public ImportAlertPresenting {
public:
    QList<ImportAlert> alerts;
    std::function<bool(const ImportAlert&)> answer = [](const ImportAlert&) { return true; };

    void presentAlert(const ImportAlert& alert, std::function<void(bool)> onResponse) override
    {
        alerts.append(alert);
        const bool confirmed = answer(alert);
        if (onResponse)
            onResponse(confirmed);
    }
};

// A door a coroutine waits at until the test opens it.
class Gate {
public:
    QCoro::Task<> pass()
    {
        ++waiting_;
        while (!open_)
            co_await sleepFor(std::chrono::milliseconds(2));
        --waiting_;
    }
    void open() { open_ = true; }
    void close() { open_ = false; }
    int waiting() const { return waiting_; }

private:
    bool open_ = false;
    int waiting_ = 0;
};

class ImportFlowFixture : public UseCaseFixture {
protected:
    void SetUp() override { }

    std::unique_ptr<TorrentStore> makeStore()
    {
        TorrentStore::Dependencies dependencies;
        dependencies.memoryMonitor = &memoryMonitor;
        dependencies.runtimeBreadcrumb = [this](const QString& message, const QVariantMap& data) {
            runtimeBreadcrumbs.append({ message, data });
        };
        dependencies.clock = [this] { return now(); };
        dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
        dependencies.runsRefreshTimer = false;
        return std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
    }
    std::unique_ptr<TorrentStore> startedStore()
    {
        auto store = makeStore();
        store->initializeSession();
        settle(*store);
        EXPECT_TRUE(store->isSessionRunning());
        return store;
    }
    void settle(TorrentStore& store) { runToEnd(store.waitForIdle()); }

    // The flow's seams point at the test's recorders; the previews and
    // pauses stay the real ones unless a test replaces them.
    TorrentImportFlowController::Dependencies flowDependencies()
    {
        TorrentImportFlowController::Dependencies dependencies;
        dependencies.presenter = &panels;
        dependencies.showMainWindow = [this] { ++mainWindowShown; };
        dependencies.authorizeDownloadDirectory = [](const QString& path) { return path; };
        dependencies.logEvent = [this](AnalyticsEvent event, const AnalyticsParameters& parameters) {
            events.append({ toString(event), parameters });
        };
        return dependencies;
    }

    TorrentImportFlowController::Presentation presentation(
        TorrentImportFlowController::Origin origin = TorrentImportFlowController::Origin::MainWindow)
    {
        TorrentImportFlowController::Presentation result;
        result.origin = origin;
        result.initializeSessionIfNeeded = [this] { ++sessionStartsRequested; };
        result.presentDuplicate = [this](const TorrentTaskViewState& task) { duplicatesShown.append(task.id); };
        result.presentError = [this](const QString& message) { errorsShown.append(message); };
        return result;
    }

    QList<AnalyticsParameters> eventsNamed(const QString& name) const
    {
        QList<AnalyticsParameters> found;
        for (const auto& [eventName, parameters] : events) {
            if (eventName == name)
                found.append(parameters);
        }
        return found;
    }
    QStringList breadcrumbNames() const
    {
        QStringList names;
        for (const auto& crumb : crumbs.breadcrumbs())
            names.append(crumb.message);
        return names;
    }

    static QString qs(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }
    static QUrl fileURL(const std::filesystem::path& path) { return QUrl::fromLocalFile(qs(path)); }

    MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
        QStringLiteral("vendrel") };
    RecordingBreadcrumbs crumbs;
    QList<std::pair<QString, QVariantMap>> runtimeBreadcrumbs;
    RecordingConfirmationPresenter panels;
    QList<std::pair<QString, AnalyticsParameters>> events;
    int mainWindowShown = 0;
    int sessionStartsRequested = 0;
    QStringList duplicatesShown;
    QStringList errorsShown;
};

} // namespace vx::test
