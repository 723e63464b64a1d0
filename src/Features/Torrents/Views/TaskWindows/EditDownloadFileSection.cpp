/*
 * Shows the draft's files as a card, either a header with a check box over a list or a short text
 * when there are no files. Nothing here changes the draft: clicks leave through the two callbacks.
 * The changed draft comes back by two ways, draftChanged for the list model and the owner's call
 * of refresh for the header and the choice of card. The list model keeps its own copy of the
 * files, so it can compare old with new and tell the view no more than needed.
 */
#include "Features/Torrents/Views/TaskWindows/EditDownloadFileSection.h"

#include "Features/Torrents/Views/AddTorrent/AddTorrentColors.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheetParts.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowModel.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vx {

namespace {

    constexpr int padding = 12;
    constexpr int rowVerticalPadding = 8;

    using namespace AddTorrentSheetParts;

    // Returns a reference, so a missing model or draft needs a list that outlives the call: the
    // static empty one. Callers read the result at once or copy it; none of them keeps the
    // reference.
    const TorrentImportFileEntries& draftFiles(const EditDownloadWindowModel* model)
    {
        static const TorrentImportFileEntries none;
        return model && model->draft() ? model->draft()->files : none;
    }

} // namespace

// --- list model ----------------------------------------------------------------

EditDownloadFileListModel::EditDownloadFileListModel(EditDownloadWindowModel* model, QObject* parent)
    : QAbstractListModel(parent)
    , model_(model)
    , shown_(draftFiles(model))
{
    // The list follows the draft through this connection alone; the section's own refresh does not
    // touch it.
    if (model_)
        connect(model_, &EditDownloadWindowModel::draftChanged, this, &EditDownloadFileListModel::refresh);
}

int EditDownloadFileListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a row has no children, so a valid parent has 0 rows.
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant EditDownloadFileListModel::data(const QModelIndex& index, int role) const
{
    // Checked against shown_ and not the draft, so a view that asks between a draft change and
    // refresh still gets the rows it was told about.
    if (!index.isValid() || index.row() >= shown_.size())
        return {};
    const TorrentImportFileEntry& entry = shown_.at(index.row());
    return FileListParts::rowData(entry, role);
}

void EditDownloadFileListModel::refresh()
{
    const TorrentImportFileEntries& files = draftFiles(model_);
    // Most draft changes (folder, start mode) leave the list alone; it is
    // then the very same shared list and compares at once.
    if (files == shown_)
        return;
    // The lengths are compared first; when they differ the loop does not run, so it cannot index
    // past the shorter list.
    bool samePaths = files.size() == shown_.size();
    for (qsizetype i = 0; samePaths && i < files.size(); ++i)
        samePaths = files.at(i).path == shown_.at(i).path;
    if (!samePaths) {
        // Other paths, or the same ones in another order, mean other rows. The list must be
        // swapped between the two reset calls, as views may not read rows while they change.
        beginResetModel();
        shown_ = files;
        endResetModel();
        return;
    }
    // Finds one span from the first changed row to the last. With rows 2 and 5 toggled, a single
    // signal covers 2 to 5 instead of one signal per row.
    int first = -1;
    int last = -1;
    for (int row = 0; row < files.size(); ++row) {
        if (files.at(row).isSelected != shown_.at(row).isSelected) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    // Stored before the signal goes out, because views answer dataChanged by calling data(), which
    // reads shown_.
    shown_ = files;
    if (first >= 0)
        Q_EMIT dataChanged(index(first), index(last), { SelectedRole });
}

// --- rows ----------------------------------------------------------------------------

// One file row: check box, document, name cut at its end; the size at the
// trailing edge, at least 12 from the name.
class EditDownloadFileSection::RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static int rowHeight() { return FileListParts::rowHeight(); }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return { 0, rowHeight() }; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect content = option.rect.adjusted(padding, rowVerticalPadding, -padding, -rowVerticalPadding);
        FileListParts::paintRow(*painter, content, index.data(EditDownloadFileListModel::SelectedRole).toBool(),
            index.data(Qt::DisplayRole).toString(), index.data(EditDownloadFileListModel::SizeTextRole).toString());
    }
};

// --- section -------------------------------------------------------------------------

EditDownloadFileSection::EditDownloadFileSection(EditDownloadWindowModel* model, std::function<void()> onToggleAll,
    std::function<void(int)> onToggleFile, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("EditDownloadFileSection"));
    // The height is fixed to what the layout asks for, so spare height in the surrounding column
    // goes elsewhere.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The list card: header band, then the list.
    listBox_ = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listBox_);
    // 1 in from the card so the outline stays over the list.
    listLayout->setContentsMargins(1, 0, 1, 1);
    listLayout->setSpacing(0);
    header_ = new QWidget(listBox_);
    auto* headerRow = new QHBoxLayout(header_);
    // One less at the sides because the list layout already moves the header in by 1: 1 + 11 gives
    // the full 12 from the card's edge.
    headerRow->setContentsMargins(padding - 1, padding, padding - 1, padding);
    headerRow->setSpacing(4);
    // Kept behind a QAbstractButton pointer, which refresh casts back to FileListHeaderCheckBox;
    // no other type may be put here.
    headerCheckBox_ = new FileListHeaderCheckBox(header_);
    // Both callbacks are called without a test, and an empty std::function throws, so the owner
    // must pass both.
    connect(headerCheckBox_, &QAbstractButton::clicked, this, [onToggleAll] { onToggleAll(); });
    nameTitle_ = new AddTorrentSheetText(11, QFont::DemiBold, text(), Qt::ElideRight, header_);
    sizeTitle_ = new AddTorrentSheetText(11, QFont::DemiBold, text(), Qt::ElideRight, header_);
    headerRow->addWidget(headerCheckBox_);
    headerRow->addWidget(nameTitle_);
    headerRow->addStretch(1);
    headerRow->addWidget(sizeTitle_);
    listLayout->addWidget(header_);

    listModel_ = new EditDownloadFileListModel(model, this);
    listView_ = new QListView(listBox_);
    listView_->setObjectName(QStringLiteral("EditDownloadFileList"));
    listView_->setModel(listModel_);
    // A view does not take ownership of its delegate; the parent argument is what gets it deleted.
    listView_->setItemDelegate(new RowDelegate(listView_));
    // Every row is as high as the next: no row is measured, only the rows in
    // sight are painted, so ten thousand files cost no more than ten.
    listView_->setUniformItemSizes(true);
    listView_->setSpacing(0);
    FileListParts::setUpListView(listView_, listHeight);
    connect(
        listView_, &QListView::clicked, this, [onToggleFile](const QModelIndex& index) { onToggleFile(index.row()); });
    listLayout->addWidget(listView_);
    // Lets eventFilter see each resize of the list and cut its corners to the new size.
    listView_->installEventFilter(this);
    outer->addWidget(listBox_);

    // The card of a draft without files.
    emptyBox_ = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(emptyBox_);
    emptyLayout->setContentsMargins(padding, padding, padding, padding);
    emptyLayout->setSpacing(8);
    filesTitle_ = new AddTorrentSheetText(11, QFont::DemiBold, text(), Qt::ElideRight, emptyBox_);
    emptyText_ = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::Gray60), Qt::ElideRight, emptyBox_);
    filesTitle_->setStretches(true);
    emptyText_->setStretches(true);
    emptyLayout->addWidget(filesTitle_);
    emptyLayout->addWidget(emptyText_);
    outer->addWidget(emptyBox_);

    // The labels were built without text. This fills them, and refresh then decides which of the
    // two boxes is shown.
    retranslate();
    refresh();
}

QString EditDownloadFileSection::headerSymbol() const
{
    return AddTorrentFileSection::headerSymbol(fileSelectionState(draftFiles(model_)));
}

void EditDownloadFileSection::refresh()
{
    const TorrentImportFileEntries& files = draftFiles(model_);
    static_cast<FileListHeaderCheckBox*>(headerCheckBox_)->setState(fileSelectionState(files));
    const bool showsList = !files.isEmpty();
    // showsList_ starts as false, which alone says nothing about the boxes. Comparing the list
    // box's own hidden state too keeps the first call from being taken for one with nothing to do.
    if (showsList == showsList_ && listBox_->isHidden() == !showsList)
        return;
    showsList_ = showsList;
    listBox_->setVisible(showsList);
    emptyBox_->setVisible(!showsList);
    // The header band in paintEvent depends on showsList_, so the card has to be painted again.
    update();
}

void EditDownloadFileSection::retranslate()
{
    nameTitle_->setText(localizedText(QStringLiteral("File Name")));
    sizeTitle_->setText(localizedText(QStringLiteral("Size")));
    filesTitle_->setText(localizedText(QStringLiteral("Files")));
    emptyText_->setText(localizedText(QStringLiteral("File details are not available yet.")));
}

void EditDownloadFileSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

bool EditDownloadFileSection::eventFilter(QObject* watched, QEvent* event)
{
    // The card clips its list to its rounded bottom corners (the scroll bar
    // would poke out of them otherwise).
    if (watched == listView_ && event->type() == QEvent::Resize)
        FileListParts::clipToCardCorners(listView_);
    // The resize is only observed here; it is passed on so that the list still handles it.
    return QWidget::eventFilter(watched, event);
}

void EditDownloadFileSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painted on the section itself, beneath both boxes. The card without a list has no header, so
    // its band height is 0.
    FileListParts::paintCard(painter, QRectF(rect()), showsList_ ? header_->height() : 0);
}

} // namespace vx
