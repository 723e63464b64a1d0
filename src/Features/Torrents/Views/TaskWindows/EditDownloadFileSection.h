#pragma once

#include "Features/Torrents/Model/TorrentImportFileEntry.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentFileList.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QListView;

namespace vx {

class AddTorrentSheetText;
class EditDownloadWindowModel;

// The draft's files as list rows, in the draft's order, one row per file.
// Follows the draft: a change of selection repaints the changed rows only;
// another list of paths resets the rows.
class EditDownloadFileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SizeTextRole = FileListParts::SizeTextRole, SelectedRole = FileListParts::SelectedRole };

    explicit EditDownloadFileListModel(EditDownloadWindowModel* model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void refresh();

private:
    QPointer<EditDownloadWindowModel> model_;
    TorrentImportFileEntries shown_;
};

// The files card of the edit-download panel: a header with the tri-state
// check box, "File Name" and "Size" over a 168 high list that paints only
// the rows in sight; or, for a draft without files, the "Files" card saying
// the details are not available yet.
class EditDownloadFileSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int listHeight = 168;

    // `onToggleAll` and `onToggleFile` are the panel's operations.
    EditDownloadFileSection(EditDownloadWindowModel* model, std::function<void()> onToggleAll,
        std::function<void(int)> onToggleFile, QWidget* parent = nullptr);

    bool showsList() const { return showsList_; }
    QAbstractButton* headerCheckBox() const { return headerCheckBox_; }
    QListView* listView() const { return listView_; }
    EditDownloadFileListModel* listModel() const { return listModel_; }
    // The header symbol's name for the draft's selection.
    QString headerSymbol() const;

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class RowDelegate;
    void retranslate();

    QPointer<EditDownloadWindowModel> model_;
    bool showsList_ = false;
    QWidget* listBox_;
    QWidget* header_;
    QWidget* emptyBox_;
    AddTorrentSheetText* nameTitle_;
    AddTorrentSheetText* sizeTitle_;
    AddTorrentSheetText* filesTitle_;
    AddTorrentSheetText* emptyText_;
    QAbstractButton* headerCheckBox_;
    QListView* listView_;
    EditDownloadFileListModel* listModel_;
};

} // namespace vx
