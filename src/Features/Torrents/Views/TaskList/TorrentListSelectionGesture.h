#pragma once

#include "Features/Torrents/Model/TorrentMultiSelectionState.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vx {

// One primary-button press as the list hands it over. Viewport coordinates:
// the list's visible area, origin top-left, y down.
struct TorrentListPointerPress {
    QPointF viewportPoint;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButton button = Qt::LeftButton;
    // 2 for the press Qt delivers as a double-click event; 1 otherwise.
    int clickCount = 1;
};

// Where the content sits under the viewport. A content point is a viewport
// point plus `offset` (the scroll bars' values).
struct TorrentListScrollMetrics {
    QPointF offset;
    QSizeF contentSize;
    QSizeF viewportSize;
    int maximumOffsetY = 0; // the vertical scroll bar's maximum
};

// What the list does after handing the gesture an event. The selection itself
// is edited in place; the list compares it with its copy and reports a change.
struct TorrentListGestureRequests {
    bool backgroundTap = false; // run onBackgroundTap (ends text editing)
    std::optional<QString> reveal; // apply the reveal rule to this task
    bool marqueeBegan = false; // clear hover and start the auto-scroll timer
    bool marqueeChanged = false; // repaint the marquee (its rect moved or vanished)
    bool stopAutoScroll = false; // stop the timer (release, cancellation)
};

// The pointer-selection machinery of the task list without any widget: plain,
// Ctrl- (the toggle key here), Shift- and Shift+Ctrl-clicks, double-click
// reveal, the 5 px marquee with its combination modes, and the auto-scroll
// step while a marquee holds the pointer near an edge. Also the selection rule
// of a right press, which the context menu then acts on.
//
// The list owns the selection and the timer; the gesture owns the press being
// tracked and the memory of the last click. Rows are the list's rows in
// display order, their frames (the cards, so gaps between them are
// background) in content coordinates for every row, laid out or not; frames
// run top to bottom, which lets a hit test or a marquee look only at the rows
// in its vertical range. Main thread only.
class TorrentListSelectionGesture {
public:
    struct Environment {
        // The card of row `index`, in content coordinates.
        std::function<QRectF(qsizetype index)> rowFrame;
        std::function<TorrentListScrollMetrics()> scrollMetrics;
        // Monotonic milliseconds; the time of a release decides double-clicks.
        std::function<std::int64_t()> clockMs;
        int doubleClickIntervalMs = 400;
    };

    static constexpr qreal marqueeThreshold = 5;
    static constexpr qreal repeatClickDistance = 6;
    static constexpr qreal autoScrollEdgeZone = 36;
    static constexpr qreal autoScrollRamp = 72;
    static constexpr qreal autoScrollMinimumStep = 2;
    static constexpr qreal autoScrollMaximumStep = 18;
    static constexpr int autoScrollTickMs = 16;
    static constexpr qreal autoScrollDeadBand = 0.5;

    explicit TorrentListSelectionGesture(Environment environment);

    // The rows shown, in display order, with whether each may join a bulk
    // selection (a checking task may not). Row i's frame is rowFrame(i).
    void setItems(const TorrentSelectionItems& items);
    const TorrentSelectionItems& items() const { return items_; }

    // Primary press: background tap, Ctrl toggle, single selection or a
    // deferred collapse; anything but the left button is left alone.
    TorrentListGestureRequests press(const TorrentListPointerPress& event, TorrentMultiSelectionState& selection);
    // Pointer move with the buttons now held. A move without the left button
    // means the release was lost (a grab taken elsewhere): the press is
    // cancelled, keeping what it already applied.
    TorrentListGestureRequests move(
        const QPointF& viewportPoint, Qt::MouseButtons buttons, TorrentMultiSelectionState& selection);
    // Primary release: Shift range, collapse, double-click, or the marquee's
    // final result.
    TorrentListGestureRequests release(const QPointF& viewportPoint, TorrentMultiSelectionState& selection);
    // The content scrolled or its rows moved under a still pointer: a marquee
    // keeps its start fixed in the content and grows to the pointer.
    TorrentListGestureRequests contentMoved(TorrentMultiSelectionState& selection);
    // Ends the press without its release step (hidden, application inactive,
    // window blocked). What the press applied so far stays.
    TorrentListGestureRequests cancel();

    // One auto-scroll tick: the whole pixels to scroll by now (0: none). The
    // list scrolls and then calls contentMoved(). Fractions the integer
    // scroll bar cannot take are carried to the next tick.
    int autoScrollTick();

    // The step of one tick for a pointer at `y` in a viewport `height` high:
    // negative up, positive down, none inside the quiet middle or before the
    // viewport has a height.
    static std::optional<qreal> autoScrollStep(qreal y, qreal height);

    // Right press: taps the background and selects the row under the point
    // (a member of a selection keeps it; a checking row becomes the focused
    // one). Returns the row's id, none over a gap or empty space.
    std::optional<QString> contextPress(
        const QPointF& viewportPoint, TorrentMultiSelectionState& selection, TorrentListGestureRequests* requests);

    // The selection changed from outside; once it is empty the click memory
    // goes, so the next click starts a new double-click.
    void selectionDidChange(const TorrentMultiSelectionState& selection);

    bool isPressActive() const { return session_.has_value(); }
    bool isMarqueeActive() const { return session_ && session_->isMarqueeActive; }
    // The marquee in content coordinates while one is active, clipped to the
    // content (or the viewport, when taller); drawn only when not empty.
    std::optional<QRectF> marqueeRect() const;

    // The first row whose frame contains the content point.
    std::optional<qsizetype> rowAt(const QPointF& contentPoint) const;
    // The bulk-selectable rows whose frames meet `rect`, touching included;
    // nothing for a rectangle without width and height.
    QSet<QString> bulkSelectableIDsMeeting(const QRectF& rect) const;

    // The whole selection made of one task (checking: the focused item).
    static TorrentMultiSelectionState selectSingle(const TorrentSelectionItem& item);

private:
    struct Session {
        QPointF startViewportPoint;
        QPointF startContentPoint;
        QPointF lastViewportPoint;
        QPointF currentContentPoint;
        std::optional<QString> pressedRowID;
        QSet<QString> baseSelectedIDs;
        bool hasCommand = false;
        bool hasShift = false;
        int clickCount = 1;
        bool deferredCollapseToSingle = false;
        bool isMarqueeActive = false;
    };
    struct LastClick {
        QString rowID;
        QPointF viewportPoint;
        std::int64_t timestampMs = 0;
    };

    TorrentListScrollMetrics metrics() const;
    const TorrentSelectionItem* itemWithID(const QString& id) const;
    void applyMarqueeSelection(TorrentMultiSelectionState& selection) const;
    TorrentMultiSelectionState::MarqueeMode marqueeMode() const;
    void finish(TorrentMultiSelectionState& selection);

    Environment environment_;
    TorrentSelectionItems items_;
    QHash<QString, qsizetype> indexByID_;
    QSet<QString> bulkSelectableIDs_;
    std::optional<Session> session_;
    std::optional<LastClick> lastClick_;
    qreal autoScrollCarry_ = 0;
};

} // namespace vx
