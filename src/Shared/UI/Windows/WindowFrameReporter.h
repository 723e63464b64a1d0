#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

namespace vx {

// Reports where on screen a widget is (its rectangle in global coordinates)
// whenever its window moves or resizes or the widget is laid out again. Reports
// are coalesced to one per turn of the event loop, and a rectangle equal to the
// last one reported is not reported again; moving to another window forgets
// the last rectangle. Main thread only.
class WindowFrameReporter : public QObject {
    Q_OBJECT
public:
    using OnChange = std::function<void(const QRect&)>;

    WindowFrameReporter(QWidget* view, OnChange onChange);
    ~WindowFrameReporter() override;

    void setOnChange(OnChange onChange); // replaces the callable and schedules a report
    void scheduleReport();
    bool hasPendingReport() const { return pendingReport_.has_value(); }
    std::optional<QRect> lastReportedRect() const { return lastReportedRect_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deliver(QUuid token);
    void attachToWindow();

    QPointer<QWidget> view_;
    QPointer<QWidget> window_;
    OnChange onChange_;
    std::optional<QUuid> pendingReport_;
    std::optional<QRect> lastReportedRect_;
};

} // namespace vx
