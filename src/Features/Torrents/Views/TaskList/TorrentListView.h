#pragma once

#include "Features/Torrents/Model/TorrentMultiSelectionState.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Features/Torrents/Views/TaskList/TorrentListScrollRequest.h"
#include "Features/Torrents/Views/TaskList/TorrentPlaybackPresenting.h"
#include "Features/Torrents/Views/TaskList/TorrentRowLayout.h"

#include <QElapsedTimer>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QVariantAnimation;

namespace vx {

class TorrentListModel;
class TorrentRowPlaybackWork;
class TorrentListSelectionGestureDriver;
class TorrentRowController;
struct TorrentRowEnvironment;
class TorrentRowDelegate;
class TorrentSecurityScanCoordinator;
class TorrentSecurityScanResultStore;
class TorrentStore;
struct TorrentRowPaintState;

// The main window's list of task rows. The window owns the selection: the
// list shows the selection it is given and reports the user's changes
// through `selectionEdited`; the window's commands arrive as callbacks.
class TorrentListView : public QListView {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onBackgroundTap;
        std::function<void()> onStartSelectedTorrents;
        std::function<void()> onStopSelectedTorrents;
        std::function<void()> onDeleteSelectedTasks;
        std::function<void()> onDeleteSelectedTasksAndFiles;
    };

    // The scan services whose results the rows show (risk tag, scanning icon).
    // Without them rows show neither.
    struct SecurityScanServices {
        TorrentSecurityScanCoordinator* coordinator = nullptr;
        TorrentSecurityScanResultStore* results = nullptr;
    };

    TorrentListView(TorrentStore& store, Callbacks callbacks, QWidget* parent = nullptr);
    ~TorrentListView() override;

    void setTasks(const TorrentTaskViewStates& tasks);
    const TorrentTaskViewStates& tasks() const { return tasks_; }

    void setSelection(const TorrentMultiSelectionState& selection);
    const TorrentMultiSelectionState& selection() const { return selection_; }

    void setScrollRequest(const std::optional<TorrentListScrollRequest>& request);
    // The eased scroll to a requested row is under way.
    bool isScrollingToRequest() const;

    void setSecurityScanServices(SecurityScanServices services);
    // The desktop's Reduce Motion setting, handed on by the window: no checking
    // sweep while set.
    void setReduceMotion(bool reduceMotion);
    bool reduceMotion() const { return reduceMotion_; }

    // --- geometry, for the selection gesture and tests ------------------------------
    // The row under a viewport point (its card, gaps excluded), or none.
    std::optional<QString> taskIDAt(const QPoint& viewportPoint) const;
    // The card of a shown task in viewport coordinates; empty when not laid out.
    QRectF cardRect(const QString& id) const;
    // The element of the row under a viewport point, as a click would see it.
    TorrentRowElement elementAt(const QPoint& viewportPoint) const;
    const std::optional<QString>& hoveredTaskID() const { return hoveredID_; }
    bool isSweepRunning() const { return sweepTimer_.isActive(); }
    TorrentRowDelegate& rowDelegate() const { return *delegate_; }
    // The rows that exist in the sense of the row's background work: those in
    // the visible range plus one screen above and below. Each asked for its
    // task's file details once when it came into that range.
    const QSet<QString>& liveTaskIDs() const { return liveIDs_; }
    TorrentListModel& listModel() const { return *model_; }
    TorrentListSelectionGestureDriver& selectionDriver() const { return *driver_; }
    TorrentRowPaintState paintState(const TorrentTaskViewState& task) const;

    // The row's accessible actions: the task becomes the whole selection
    // (checking: the focused row); its folder opens where the task allows.
    void selectTaskAlone(const QString& id);
    void revealTaskIfAllowed(const QString& id);

    // The row's primary action (the middle button, the menu's first entry).
    void performPrimaryAction(const QString& id);

    // The operations of a shown task's row, made on first use; null for a task
    // the list does not show.
    TorrentRowController* rowController(const QString& id);
    // Hooks the rows' operations reach beyond the store (windows, toasts,
    // test seams). The list fills in the store, scan coordinator, selection
    // and callbacks itself.
    void setRowEnvironment(const TorrentRowEnvironment& environment);
    // The row menu of a shown task as the user would get it; null for a
    // checking task. The caller owns it.
    QMenu* makeContextMenu(const QString& id);

    // The player the rows' play controls and Play Now entries reach; none
    // (the default) shows no control and no entry.
    void setPlaybackPresenter(TorrentPlaybackPresenting* presenter);
    TorrentPlaybackPresenting* playbackPresenter() const { return playback_; }
    // What a shown task's row offers to play now; empty without a player.
    TorrentPlaybackFiles offeredPlaybackFiles(const QString& id) const;
    // The play-control work of an existing row; null for rows outside the
    // live range or without a player.
    TorrentRowPlaybackWork* rowPlaybackWork(const QString& id) const { return playbackWork_.value(id, nullptr); }
    void doItemsLayout() override;

Q_SIGNALS:
    // The user changed the selection; the window stores it and hands it back.
    void selectionEdited(const vx::TorrentMultiSelectionState& selection);
    // A row control was pressed whose work lives with the row's controller
    // (share, remove, risk tag); the list only reports it.
    void rowElementActivated(const QString& id, vx::TorrentRowElement element);

protected:
    void dataChanged(
        const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = QList<int>()) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(std::optional<QString> id);
    void updateRow(const QString& id);
    void updateSweep();
    void stepHoverFades();
    void honourScrollRequest();
    // Row r's card in content coordinates (the scroll offset added).
    QRectF contentCardRect(qsizetype row) const;
    // Whether any of rows first…last can be in sight now.
    bool rowsMayShow(int first, int last) const;
    // The first and last row in sight (first > last when none).
    std::pair<int, int> rowsInSight() const;
    void applySelectionEdit(const TorrentMultiSelectionState& selection);
    void updateSelectionItems();
    bool rowTakesPress(const QPoint& viewportPoint) const;
    void activateElement(const QString& id, TorrentRowElement element);
    void dropIdleControllers();
    void updateLiveRows();
    void syncPlaybackWork();
    void activatePlayControl(const QString& id);

    TorrentStore& store_;
    Callbacks callbacks_;
    TorrentTaskViewStates tasks_;
    TorrentMultiSelectionState selection_;
    std::optional<TorrentListScrollRequest> scrollRequest_;
    // The token of the request last scrolled to: a request is honoured once,
    // however often the rows change afterwards.
    std::optional<QUuid> honouredScrollToken_;
    QVariantAnimation* scrollAnimation_ = nullptr;
    TorrentListSelectionGestureDriver* driver_ = nullptr;
    TorrentListModel* model_;
    TorrentRowDelegate* delegate_;
    SecurityScanServices scanServices_;
    QList<QMetaObject::Connection> scanConnections_;
    std::optional<QString> hoveredID_;
    bool dark_ = false;
    bool reduceMotion_ = false;
    QTimer sweepTimer_;
    // Hover fades in flight: linear progress 0…1 per task id.
    QHash<QString, qreal> hoverFades_;
    QTimer hoverTimer_;
    QElapsedTimer hoverClock_;
    QElapsedTimer sweepClock_;
    std::unique_ptr<TorrentRowEnvironment> rowEnvironment_;
    QHash<QString, TorrentRowController*> controllers_;
    QSet<QString> liveIDs_;
    QPointer<TorrentPlaybackPresenting> playback_;
    QMetaObject::Connection playbackConnection_;
    QHash<QString, TorrentRowPlaybackWork*> playbackWork_;
    // Card frames in content coordinates by row, null until asked for; the
    // next layout drops them.
    mutable std::vector<QRectF> contentCards_;
    // The store's tasks by id (their ratio overrides), until it publishes again.
    mutable std::optional<QHash<QString, std::optional<double>>> storedRatioOverrides_;
};

} // namespace vx
