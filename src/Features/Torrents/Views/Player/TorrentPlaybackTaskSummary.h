#pragma once

#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace vx {

class TorrentPlayerTextLabel;

// What the task summary shows of a task, derived from the task alone.
struct TorrentTaskSummaryState {
    QString symbolName; // the state tile's image ("symbol_calendar", ...)
    QString stateText; // "Scheduled" or the state's title, localized
    ColorResource tint; // of the symbol and the state text
    QString sizeText; // "<downloaded> / <total>"
    std::optional<QString> rateText; // none while nothing is downloaded
    double progress = 0; // 0...1

    friend bool operator==(const TorrentTaskSummaryState&, const TorrentTaskSummaryState&) = default;
};

// A task with a scheduled start shows the schedule whatever its state;
// otherwise the state's symbol, title and colour.
TorrentTaskSummaryState taskSummaryState(const TorrentTaskViewState& task);
// The bar's fill: a progress that is not finite or is 0 or less fills
// nothing, one above 1 fills the bar.
double taskSummaryProgressFraction(double progress);

// The header under the video that shows the task being played: a state tile,
// the task's name, a status line (state, transferred size, download rate) and
// a progress bar, 20 px in from the left, right and top, on "Background".
// The host hands in every new value of the task.
class TorrentPlaybackTaskSummary : public QWidget {
    Q_OBJECT
public:
    explicit TorrentPlaybackTaskSummary(QWidget* parent = nullptr);

    void setTask(const TorrentTaskViewState& task);
    const TorrentTaskSummaryState& state() const { return state_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply();

    std::optional<TorrentTaskViewState> task_;
    TorrentTaskSummaryState state_;
    QWidget* tile_;
    TorrentPlayerTextLabel* name_;
    TorrentPlayerTextLabel* stateText_;
    QWidget* sizeChip_;
    TorrentPlayerTextLabel* sizeText_;
    QWidget* rateChip_;
    TorrentPlayerTextLabel* rateText_;
    QWidget* progressBar_;
};

} // namespace vx
