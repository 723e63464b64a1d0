#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

namespace vx {

class EscapeClosableWindow;
class StatisticsWindowContent;
class TorrentStore;

// Shows the lifetime transfer totals in the one statistics window: an
// EscapeClosableWindow of 360 × 300 (at least 360 × 250), made on the first
// show() and kept for the run, so closing it (button or Escape) only hides it.
// Main thread only.
class StatisticsWindowPresenter final : public QObject {
    Q_OBJECT
public:
    static constexpr QSize contentSize { 360, 300 };
    static constexpr QSize minimumContentSize { 360, 250 };

    // The one presenter of the application, made on first use.
    static StatisticsWindowPresenter& shared();

    explicit StatisticsWindowPresenter(QObject* parent = nullptr);
    ~StatisticsWindowPresenter() override;

    // Refreshes the store's summary, titles the window "Statistics" in the
    // language chosen now (a later choice retitles at the next show), binds the
    // content to `store`, centres the window and brings it to the front.
    void show(TorrentStore& store);

    // Absent until the first show().
    QWidget* window() const;
    StatisticsWindowContent* content() const;

private:
    QPointer<EscapeClosableWindow> window_;
    QPointer<StatisticsWindowContent> content_;
};

} // namespace vx
