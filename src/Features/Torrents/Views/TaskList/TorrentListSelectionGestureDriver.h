#pragma once

#include "Features/Torrents/Views/TaskList/TorrentListSelectionGesture.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QPainter;

namespace vx {

// Feeds a scroll area's viewport events to a TorrentListSelectionGesture and
// carries out what it asks: the selection edit, the background tap, the
// reveal, hover off, the auto-scroll timer (16 ms, precise) and repaints of
// the marquee. It watches, never consumes: the rows' own controls and Qt's
// context-menu synthesis still see every event.
//
// Mapping: a left press is a press (click count 1), a left double-click event
// is the second press (click count 2), a right press or right double-click is
// a context press; moves and left releases go to the press being tracked. The
// press is cancelled when the viewport hides, the window is blocked by a
// modal window, or the application stops being active.
//
// Content coordinates are the viewport's plus the scroll bars' values, and
// the content is the scroll range plus the viewport. Main thread only.
class TorrentListSelectionGestureDriver : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<TorrentMultiSelectionState()> selection; // the selection shown now
        std::function<void(const TorrentMultiSelectionState&)> editSelection; // only on a change
        std::function<void()> backgroundTap;
        std::function<void(const QString& id)> reveal; // apply the reveal rule
        std::function<void()> marqueeBegan; // clear hover
        // A left press the row takes for one of its own controls (buttons,
        // risk tag): the gesture leaves that press alone.
        std::function<bool(const QPointF& viewportPoint)> rowTakesPress;
    };

    // `rowFrame` is the card of row i in content coordinates (see the
    // gesture). Becomes a child of `area`, and watches the viewport `area` has
    // now. An area subclass deletes it in its own destructor: the base
    // destructors still send the viewport and the window events (a hide, a
    // focus change) that the driver would answer by calling into the
    // half-destroyed area and its hooks.
    TorrentListSelectionGestureDriver(
        QAbstractScrollArea& area, std::function<QRectF(qsizetype)> rowFrame, Hooks hooks);
    ~TorrentListSelectionGestureDriver() override;

    TorrentListSelectionGesture& gesture() { return gesture_; }
    const TorrentListSelectionGesture& gesture() const { return gesture_; }

    void setItems(const TorrentSelectionItems& items);
    // Rows moved without a scroll (heights changed, rows added): a marquee
    // takes the new frames.
    void rowsMoved();
    // Ends the press without its release, keeping what it applied.
    void cancel();

    bool isAutoScrolling() const { return autoScroll_.isActive(); }

    // The marquee to draw, in viewport coordinates: none while no marquee is
    // active or it has neither width nor height.
    std::optional<QRectF> viewportMarqueeRect() const;
    // The marquee's look: corner 6, "Primary-400" filled at 0.14 (dark) or
    // 0.08 (light), a 1 px border inside the edge at 0.6 or 0.52.
    static void paintMarquee(QPainter& painter, const QRectF& rect, bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TorrentListScrollMetrics metrics() const;
    void run(const std::function<TorrentListGestureRequests(TorrentMultiSelectionState&)>& step);
    void carryOut(const TorrentListGestureRequests& requests);
    void autoScrollTick();
    void watchWindow();

    QAbstractScrollArea& area_;
    const QPointer<QWidget> viewport_;
    Hooks hooks_;
    TorrentListSelectionGesture gesture_;
    QTimer autoScroll_;
    QPointer<QWidget> watchedWindow_;
};

} // namespace vx
