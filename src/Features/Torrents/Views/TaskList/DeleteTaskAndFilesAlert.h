#pragma once

#include "Features/Torrents/Model/TorrentDeleteFilesSummary.h"

#include <QDialog>
#include <QWidget>

#include <optional>

class QPushButton;

namespace vx {

// The card under the "Delete Task and Files" question: what goes, how many
// items, how large. The texts are shown as the store prepared them.
class DeleteTaskAndFilesAlertAccessoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 360;

    explicit DeleteTaskAndFilesAlertAccessoryView(TorrentDeleteFilesSummary summary, QWidget* parent = nullptr);
    const TorrentDeleteFilesSummary& summary() const { return summary_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF nameRect() const;
    TorrentDeleteFilesSummary summary_;
    QFont nameFont_;
    QFont detailFont_;
};

// The confirmation before a task is removed together with its files: a warning,
// the summary card when there is one, "Delete" and "Cancel". Return and Escape
// both cancel; only a deliberate click on "Delete" deletes.
class DeleteTaskAndFilesAlert : public QDialog {
    Q_OBJECT
public:
    DeleteTaskAndFilesAlert(const std::optional<TorrentDeleteFilesSummary>& summary, QWidget* parent = nullptr);

    QPushButton* deleteButton() const { return delete_; }
    QPushButton* cancelButton() const { return cancel_; }
    DeleteTaskAndFilesAlertAccessoryView* accessory() const { return accessory_; }

private:
    QPushButton* delete_;
    QPushButton* cancel_;
    DeleteTaskAndFilesAlertAccessoryView* accessory_ = nullptr;
};

} // namespace vx
