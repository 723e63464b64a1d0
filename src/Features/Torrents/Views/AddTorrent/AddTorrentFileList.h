#pragma once

#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

class QListView;
class QPainter;

namespace vx {

class AddTorrentSheetText;

// The header check box of the file list.
enum class FileSelectionState { None, Partial, All };

// Pad files are alignment filler the user never sees: they neither count for
// the header nor get written by the toggles.
FileSelectionState fileSelectionState(const std::optional<TorrentImportFileEntries>& files);
// Selects every shown file, or clears them all when every one is selected
// already, in one write of the draft (one change notice). Nothing for no files.
void toggleAllFiles(AddTorrentConfirmationWindowModel& model);
// Flips the file at `position` of the draft's list; other entries are
// untouched. A position outside the list, or of a pad file, is ignored.
void toggleFileSelection(AddTorrentConfirmationWindowModel& model, qsizetype position);

// The painted pieces of a file list card, shared with the edit window's.
namespace FileListParts {

    constexpr int cardRadius = 12;

    // The roles of a file row beside the display, accessible text and tool tip.
    enum Role { SizeTextRole = Qt::UserRole + 1, SelectedRole, NextRole };
    // A file row's data: its name, its path as a plain tool tip, its size as
    // text and whether it is selected; nothing for another role.
    QVariant rowData(const TorrentImportFileEntry& entry, int role);

    // A file row's height: one line of 11 px text and 8 above and below.
    int rowHeight();
    // One file row in `content`: check box, document, the name cut at its end;
    // the size at the trailing edge, at least 12 from the name.
    void paintRow(QPainter& painter, const QRect& content, bool selected, const QString& name, const QString& size);
    // The list's look and behaviour: no frame, selection, focus or fill, a
    // scroll bar only when needed, scrolled by the pixel, `height` high.
    void setUpListView(QListView* view, int height);
    // Clips the list to the card's rounded bottom corners (the scroll bar
    // would poke out of them otherwise); called on each resize of the list.
    void clipToCardCorners(QListView* view);
    // The rounded card, with a "Gray-10" header band `headerHeight` high
    // clipped to its corners (none for 0).
    void paintCard(QPainter& painter, const QRectF& rect, qreal headerHeight);

} // namespace FileListParts

// The header check box: only the symbol is the button, never taking focus.
class FileListHeaderCheckBox : public QAbstractButton {
public:
    explicit FileListHeaderCheckBox(QWidget* parent);

    void setState(FileSelectionState state);
    FileSelectionState state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FileSelectionState state_ = FileSelectionState::None;
};

// The draft's files as list rows, pads left out. A row knows its position in
// the draft's list, which is what its toggle acts on. Follows the draft: an
// edit of the selection repaints the changed rows only; another list of paths
// resets the rows.
class AddTorrentFileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SizeTextRole = FileListParts::SizeTextRole,
        SelectedRole = FileListParts::SelectedRole,
        DraftPositionRole = FileListParts::NextRole
    };

    explicit AddTorrentFileListModel(AddTorrentConfirmationWindowModel* model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    qsizetype draftPosition(int row) const;
    // Reads the draft again (it is connected to the model's draft changes).
    void refresh();

private:
    static bool sameRows(const TorrentImportFileEntries& a, const TorrentImportFileEntries& b);
    void rebuildPositions();

    QPointer<AddTorrentConfirmationWindowModel> model_;
    TorrentImportFileEntries shown_; // shares the draft's list while it is unchanged
    QList<qsizetype> positions_;
};

// The sheet's file section: the loading box while file details are resolved,
// else the file list box when the draft has files, else nothing (hidden).
// The list is a QListView painting rows on demand, 104 high whatever the count.
class AddTorrentFileSection : public QWidget {
    Q_OBJECT
public:
    enum class Content { Nothing, Loading, List };

    explicit AddTorrentFileSection(AddTorrentConfirmationWindowModel* model, QWidget* parent = nullptr);

    Content content() const { return content_; }
    QListView* listView() const { return listView_; }
    AddTorrentFileListModel* listModel() const { return listModel_; }
    QAbstractButton* headerCheckBox() const { return headerCheckBox_; }
    // The header symbol's name for the selection.
    static QString headerSymbol(FileSelectionState state);

    static constexpr int listHeight = 104;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Header;
    class RowDelegate;
    void refresh();
    void retranslate();

    QPointer<AddTorrentConfirmationWindowModel> model_;
    Content content_ = Content::Nothing;
    bool applied_ = false;
    QWidget* loadingBox_;
    QWidget* listBox_;
    Header* loadingHeader_;
    Header* listHeader_;
    QAbstractButton* headerCheckBox_;
    QListView* listView_;
    AddTorrentFileListModel* listModel_;
    QWidget* placeholder_;
};

} // namespace vx
