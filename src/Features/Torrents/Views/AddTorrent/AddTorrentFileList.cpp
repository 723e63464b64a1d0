/*
 * Shows the files of a torrent import draft as a card with a header check box and a scrolling
 * list, and turns clicks into edits of that draft. The draft is the single source of truth: a
 * click calls one of the toggle functions, which write through updateDraft, and the draftChanged
 * signal then brings the new state back into the rows and the header symbol. The list model keeps
 * a snapshot of the entries and a table from row to draft position, because pad files occupy
 * positions but get no row. The section picks between loading box, list box and nothing, and
 * paints the card behind its transparent children. Row and card drawing are free functions, so
 * they depend on neither the model nor the section.
 */
#include "Features/Torrents/Views/AddTorrent/AddTorrentFileList.h"

#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentColors.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheetParts.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vx {

namespace {

    // Shared by both headers, the placeholder line and the file rows, so their left and right
    // edges move together when it changes.
    constexpr int padding = 12;
    constexpr int rowVerticalPadding = 8;
    constexpr int symbolSize = 12;
    constexpr int placeholderHeight = 72;

    using namespace AddTorrentSheetParts;

} // namespace

// Counts shown and selected entries in one pass. With two files and one pad, both files selected
// gives 2 of 2 and All; one selected gives 1 of 2 and Partial.
FileSelectionState fileSelectionState(const std::optional<TorrentImportFileEntries>& files)
{
    if (!files)
        return FileSelectionState::None;
    qsizetype shown = 0;
    qsizetype selected = 0;
    for (const TorrentImportFileEntry& entry : *files) {
        if (entry.isPadFile)
            continue;
        ++shown;
        selected += entry.isSelected ? 1 : 0;
    }
    // Tested before the comparison below: an empty list, or one of pads alone, has 0 selected of 0
    // shown and would otherwise count as All.
    if (selected == 0)
        return FileSelectionState::None;
    return selected == shown ? FileSelectionState::All : FileSelectionState::Partial;
}

void toggleAllFiles(AddTorrentConfirmationWindowModel& model)
{
    const auto& files = model.draft().files;
    if (!files || files->isEmpty())
        return;
    // A pad counts as selected here. An unselected pad would otherwise keep this false for good,
    // and the toggle could select but not clear.
    const bool everySelected = std::all_of(files->cbegin(), files->cend(),
        [](const TorrentImportFileEntry& entry) { return entry.isPadFile || entry.isSelected; });
    // Worked out before the update and captured by value, so the callback does not read the files
    // reference while the list behind it is being changed. A partial selection gives true, so the
    // first click completes it and the second clears it.
    const bool value = !everySelected;
    // One new list written once: one notice, one refresh of every view.
    model.updateDraft([value](TorrentImportDraft& draft) {
        for (TorrentImportFileEntry& entry : *draft.files)
            if (!entry.isPadFile)
                entry.isSelected = value;
    });
}

void toggleFileSelection(AddTorrentConfirmationWindowModel& model, qsizetype position)
{
    const auto& files = model.draft().files;
    // The callback below dereferences the list and indexes it unchecked, so it relies on this
    // test. It also swallows the -1 that draftPosition gives for a row it does not know.
    if (!files || position < 0 || position >= files->size() || files->at(position).isPadFile)
        return;
    model.updateDraft([position](TorrentImportDraft& draft) {
        TorrentImportFileEntry& entry = (*draft.files)[position];
        entry.isSelected = !entry.isSelected;
    });
}

// --- shared pieces -------------------------------------------------------------

QVariant FileListParts::rowData(const TorrentImportFileEntry& entry, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry.name;
    case Qt::ToolTipRole:
        // Qt renders a tool tip as rich text when the string looks like markup, so the path goes
        // through plainToolTip instead of being returned raw.
        return plainToolTip(entry.path);
    case SizeTextRole:
        return formatByteCount(entry.size);
    case SelectedRole:
        return entry.isSelected;
    // An invalid QVariant tells the view to use its default. DraftPositionRole would end here too,
    // which is why the list model answers it before calling this function.
    default:
        return {};
    }
}

int FileListParts::rowHeight()
{
    // Follows the font's real line height: a line of 14 gives 14 + 2 * 8 = 30.
    return QFontMetrics(AddTorrentSheetParts::font(11, QFont::Normal)).height() + 2 * rowVerticalPadding;
}

// Works from both ends inward: the two symbols take fixed places at the left, the size takes its
// own width at the right, and the name gets what remains. The caller passes the content area with
// its paddings already taken off.
void FileListParts::paintRow(
    QPainter& painter, const QRect& content, bool selected, const QString& name, const QString& size)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    // QRect::center() is a whole pixel index, so 0.5 is added to reach the middle of that pixel.
    // With top 0 and height 15 the center is 7 and the symbol runs from 1.5 to 13.5, around 7.5.
    QRectF frame(content.left(), content.center().y() - symbolSize / 2.0 + 0.5, symbolSize, symbolSize);
    paintSymbol(painter, frame,
        selected ? QStringLiteral("symbol_checkmark_square_fill") : QStringLiteral("symbol_square"),
        QSize(symbolSize, symbolSize), assetColor(selected ? ColorResource::Primary400 : ColorResource::Gray40), ratio);
    frame.translate(symbolSize + 6, 0);
    paintSymbol(painter, frame, QStringLiteral("symbol_doc"), QSize(symbolSize, symbolSize),
        assetColor(ColorResource::Gray20), ratio);

    const QFont textFont = AddTorrentSheetParts::font(11, QFont::Normal);
    painter.setFont(textFont);
    painter.setPen(selected ? addTorrentTextColor() : assetColor(ColorResource::Gray60));
    const QFontMetrics metrics(textFont);
    const int sizeWidth = metrics.horizontalAdvance(size);
    // QRect::right() is left + width - 1, hence the + 1. Content from 12 with width 200 has
    // right() 211, so a size text 40 wide starts at 172 and ends flush with the content.
    const QRect sizeRect(content.right() + 1 - sizeWidth, content.top(), sizeWidth, content.height());
    painter.drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, size);
    // The second symbol ends 12 + 6 + 12 = 30 from the content's left edge, so the name starts 36
    // from it.
    const int nameLeft = int(frame.right()) + 6;
    // Continuing with content at 12, the name runs from 48 and may be 172 - 12 - 48 = 112 wide. A
    // very narrow row clamps to 0 instead of giving a negative width.
    const QRect nameRect(nameLeft, content.top(), std::max(0, sizeRect.left() - 12 - nameLeft), content.height());
    // drawText with a plain string never reads markup: a name like "<b>x</b>" shows as written.
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        metrics.elidedText(name, Qt::ElideRight, nameRect.width()));
    painter.restore();
}

void FileListParts::setUpListView(QListView* view, int height)
{
    // Whether a file is selected lives in the draft entry, not in the view's selection model. The
    // view still emits clicked without a selection, and that signal is what the toggle hangs on.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling goes by the pixel, so the step has to be given: one step moves the list by one
    // ordinary row.
    view->verticalScrollBar()->setSingleStep(rowHeight());
    view->setAutoFillBackground(false);
    // The viewport is a widget of its own. Both fills must be off, or the card painted by the
    // parent would be covered.
    view->viewport()->setAutoFillBackground(false);
    view->setFixedHeight(height);
}

void FileListParts::clipToCardCorners(QListView* view)
{
    const QSize size = view->size();
    QPainterPath shape;
    // The rectangle starts one radius above the list, so its upper rounded corners fall outside
    // and the top edge stays square. The radius is 11 and not 12 because the list lies 1 px inside
    // the card's outline.
    shape.addRoundedRect(
        QRectF(0, -cardRadius, size.width(), size.height() + cardRadius), cardRadius - 1, cardRadius - 1);
    // A mask is made of whole pixels without smoothing, so the polygon is rounded to integer
    // points.
    view->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void FileListParts::paintCard(QPainter& painter, const QRectF& rect, qreal headerHeight)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path. Moved in by half a pixel, the outline of a card from 0 to
    // 100 covers exactly the pixels 0 to 1 and 99 to 100 instead of blurring over two.
    const QRectF card = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, cardRadius, cardRadius);
    painter.fillPath(shape, assetColor(ColorResource::Background));
    if (headerHeight > 0) {
        // The clip must be gone again before the outline is drawn, since it would cut off the
        // outer half of the stroke.
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(
            QRectF(rect.left(), rect.top(), rect.width(), headerHeight), assetColor(ColorResource::Gray10));
        painter.restore();
    }
    // Drawn last so that neither the fill nor the header band covers the outline.
    painter.setPen(QPen(assetColor(ColorResource::Gray20), 1));
    painter.drawPath(shape);
}

FileListHeaderCheckBox::FileListHeaderCheckBox(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Leaves 2 px around the 12 px symbol, which makes a click area of 16 by 16.
    setFixedSize(symbolSize + 4, symbolSize + 4);
}

void FileListHeaderCheckBox::setState(FileSelectionState state)
{
    // The state starts as None, so a first call with None would return here without an accessible
    // name having been set. The name test lets that first call through.
    if (state_ == state && !accessibleName().isEmpty())
        return;
    state_ = state;
    setAccessibleName(AddTorrentFileSection::headerSymbol(state));
    update();
}

void FileListHeaderCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor tint
        = assetColor(state_ == FileSelectionState::None ? ColorResource::Gray40 : ColorResource::Primary400);
    paintSymbol(painter, QRectF(rect()), AddTorrentFileSection::headerSymbol(state_), QSize(symbolSize, symbolSize),
        tint, devicePixelRatioF());
}

// --- list model --------------------------------------------------------------

AddTorrentFileListModel::AddTorrentFileListModel(AddTorrentConfirmationWindowModel* model, QObject* parent)
    : QAbstractListModel(parent)
    , model_(model)
{
    if (model_) {
        // Filled directly, without a reset: no view can be attached while the constructor runs. A
        // draft without a list is treated as an empty one.
        shown_ = model_->draft().files.value_or(TorrentImportFileEntries {});
        rebuildPositions();
        connect(model_, &AddTorrentConfirmationWindowModel::draftChanged, this, &AddTorrentFileListModel::refresh);
    }
}

int AddTorrentFileListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(positions_.size());
}

QVariant AddTorrentFileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= positions_.size())
        return {};
    // Goes from row to draft position to entry. For a file, a pad and a file the positions are 0
    // and 2, so row 1 reads entry 2.
    const TorrentImportFileEntry& entry = shown_.at(positions_.at(index.row()));
    if (role == DraftPositionRole)
        return positions_.at(index.row());
    return FileListParts::rowData(entry, role);
}

qsizetype AddTorrentFileListModel::draftPosition(int row) const
{
    return row >= 0 && row < positions_.size() ? positions_.at(row) : -1;
}

bool AddTorrentFileListModel::sameRows(const TorrentImportFileEntries& a, const TorrentImportFileEntries& b)
{
    if (a.size() != b.size())
        return false;
    // Selection and size are left out on purpose, since they change what a row shows and not which
    // rows exist. The pad flag counts because it decides which positions get a row.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i).path != b.at(i).path || a.at(i).isPadFile != b.at(i).isPadFile)
            return false;
    return true;
}

// Must run after each change of shown_ that adds, removes or reorders entries or alters a pad
// flag; data() looks entries up through these positions unchecked.
void AddTorrentFileListModel::rebuildPositions()
{
    positions_.clear();
    positions_.reserve(shown_.size());
    for (qsizetype i = 0; i < shown_.size(); ++i)
        if (!shown_.at(i).isPadFile)
            positions_.append(i);
}

void AddTorrentFileListModel::refresh()
{
    if (!model_)
        return;
    const TorrentImportFileEntries files = model_->draft().files.value_or(TorrentImportFileEntries {});
    // Most draft changes (swarm figures, free space, labels) leave the list
    // alone; it is then the very same shared list and compares at once.
    if (files == shown_)
        return;
    if (!sameRows(files, shown_)) {
        // Snapshot and positions change together between begin and end, so a view cannot read new
        // entries through old positions.
        beginResetModel();
        shown_ = files;
        rebuildPositions();
        endResetModel();
        return;
    }
    // Same rows, so only their contents can differ. The outermost differing rows become one range:
    // changes in rows 1 and 4 announce rows 1 to 4, which keeps a toggle of the whole list to a
    // single signal.
    int first = -1;
    int last = -1;
    for (int row = 0; row < positions_.size(); ++row) {
        const qsizetype position = positions_.at(row);
        if (files.at(position) != shown_.at(position)) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    // Stored before the signal, because views read data() again in response. If only a pad
    // differed, first is still -1 and nothing is announced.
    shown_ = files;
    if (first >= 0)
        Q_EMIT dataChanged(index(first), index(last));
}

// --- section -----------------------------------------------------------------

// "File Name" and "Size" over the list, with the check box (or the still
// symbol of the loading box) in front.
class AddTorrentFileSection::Header : public QWidget {
public:
    Header(QWidget* leading, QWidget* parent)
        : QWidget(parent)
        , name_(new AddTorrentSheetText(11, QFont::DemiBold, text(), Qt::ElideRight, this))
        , size_(new AddTorrentSheetText(11, QFont::DemiBold, text(), Qt::ElideRight, this))
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(padding, padding, padding, padding);
        auto* group = new QHBoxLayout;
        // The check box carries 2 px of empty space around its symbol, so 4 here looks like the 6
        // given to the still symbol.
        group->setSpacing(qobject_cast<QAbstractButton*>(leading) ? 4 : 6);
        // The layout makes this header the parent of the leading widget, which is why callers may
        // pass one without a parent.
        group->addWidget(leading);
        group->addWidget(name_);
        row->addLayout(group);
        row->addStretch(1);
        row->addWidget(size_);
        retranslate();
    }
    void retranslate()
    {
        name_->setText(localizedText(QStringLiteral("File Name")));
        size_->setText(localizedText(QStringLiteral("Size")));
    }

private:
    AddTorrentSheetText* name_;
    AddTorrentSheetText* size_;
};

// Paints one file row: check box, document, name cut at its end; the size at
// the trailing edge. Rows are built only as they come into view.
class AddTorrentFileSection::RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static int rowHeight() { return FileListParts::rowHeight(); }

    // The list's own 12 px above the first row and below the last belong to
    // the scrolled content, so they go with those two rows.
    static int extraAbove(const QModelIndex& index) { return index.row() == 0 ? padding : 0; }
    static int extraBelow(const QModelIndex& index)
    {
        // Compared with the last row, so a list of one file gets the padding both above and below.
        return index.row() == index.model()->rowCount() - 1 ? padding : 0;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The width is left at 0 because a vertical list stretches its rows to the viewport. With
        // a plain row of 30, the first and last are 42 and a lone row is 54.
        return { 0, rowHeight() + extraAbove(index) + extraBelow(index) };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Takes off exactly what sizeHint added, so the text area is equally high in every row.
        // The two must change together.
        const QRect content = option.rect.adjusted(padding, rowVerticalPadding + extraAbove(index), -padding,
            -rowVerticalPadding - extraBelow(index));
        FileListParts::paintRow(*painter, content, index.data(AddTorrentFileListModel::SelectedRole).toBool(),
            index.data(Qt::DisplayRole).toString(), index.data(AddTorrentFileListModel::SizeTextRole).toString());
    }
};

AddTorrentFileSection::AddTorrentFileSection(AddTorrentConfirmationWindowModel* model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Loading box: a still filled box, the headings and a placeholder line.
    loadingBox_ = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(loadingBox_);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    loadingLayout->setSpacing(0);
    auto* stillBox = new AddTorrentSheetSymbol(QStringLiteral("symbol_square_fill"), QSize(10, 10), QSize(10, 10),
        asset(ColorResource::Gray40));
    loadingHeader_ = new Header(stillBox, loadingBox_);
    loadingLayout->addWidget(loadingHeader_);
    placeholder_ = new QWidget(loadingBox_);
    placeholder_->setFixedHeight(placeholderHeight);
    auto* placeholderLayout = new QVBoxLayout(placeholder_);
    placeholderLayout->setContentsMargins(padding, padding, padding, padding);
    auto* placeholderText
        = new AddTorrentSheetText(11, QFont::Normal, asset(ColorResource::Gray60), Qt::ElideRight, placeholder_);
    placeholderText->setObjectName(QStringLiteral("placeholderText"));
    placeholderLayout->addWidget(placeholderText, 0, Qt::AlignLeft | Qt::AlignTop);
    placeholderLayout->addStretch(1);
    loadingLayout->addWidget(placeholder_);
    outer->addWidget(loadingBox_);

    // List box.
    listBox_ = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listBox_);
    // 1 px in from the box so the outline stays over the list.
    listLayout->setContentsMargins(1, 0, 1, 1);
    listLayout->setSpacing(0);
    // Created without a parent; the header built from it below takes it over.
    auto* checkBox = new FileListHeaderCheckBox(nullptr);
    checkBox->setCursor(Qt::ArrowCursor);
    headerCheckBox_ = checkBox;
    connect(checkBox, &QAbstractButton::clicked, this, [this] {
        if (model_)
            toggleAllFiles(*model_);
    });
    listHeader_ = new Header(checkBox, listBox_);
    listLayout->addWidget(listHeader_);
    // Created before the section connects its own refresh to draftChanged. Direct slots run in the
    // order of connection, so the rows are up to date when the section asks for rowCount().
    listModel_ = new AddTorrentFileListModel(model, this);
    listView_ = new QListView(listBox_);
    listView_->setModel(listModel_);
    // A view does not take ownership of its delegate, so the view is made its parent.
    listView_->setItemDelegate(new RowDelegate(listView_));
    // Rows are painted only when in sight. Their heights are asked once per
    // new list (the first and last are taller by the list's padding), which
    // costs a few milliseconds for ten thousand rows.
    listView_->setUniformItemSizes(false);
    FileListParts::setUpListView(listView_, listHeight);
    // The click does not touch the row itself. It edits the draft, and the repaint comes back
    // through draftChanged.
    connect(listView_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (model_)
            toggleFileSelection(*model_, listModel_->draftPosition(index.row()));
    });
    listLayout->addWidget(listView_);
    listView_->installEventFilter(this);
    outer->addWidget(listBox_);

    if (model_) {
        connect(model_, &AddTorrentConfirmationWindowModel::draftChanged, this, &AddTorrentFileSection::refresh);
        connect(model_, &AddTorrentConfirmationWindowModel::isResolvingFileDetailsChanged, this,
            &AddTorrentFileSection::refresh);
    }
    retranslate();
    // Last, because it reads the list model and shows or hides both boxes.
    refresh();
}

QString AddTorrentFileSection::headerSymbol(FileSelectionState state)
{
    switch (state) {
    case FileSelectionState::None:
        return QStringLiteral("symbol_square");
    case FileSelectionState::Partial:
        return QStringLiteral("symbol_minus_square_fill");
    case FileSelectionState::All:
        return QStringLiteral("symbol_checkmark_square_fill");
    }
    return {};
}

void AddTorrentFileSection::refresh()
{
    Content content = Content::Nothing;
    if (model_) {
        const auto& files = model_->draft().files;
        // Loading wins even if the draft already has files. A list made up of pads alone has no
        // rows and leaves the section hidden.
        if (model_->isResolvingFileDetails())
            content = Content::Loading;
        else if (files && listModel_->rowCount() > 0)
            content = Content::List;
        // Done before the early return below: a toggle changes the header symbol while the content
        // stays List.
        static_cast<FileListHeaderCheckBox*>(headerCheckBox_)->setState(fileSelectionState(files));
    }
    // The first call always applies: a widget not yet shown reports itself
    // hidden without being explicitly so, and would show up with its parent.
    if (content == content_ && applied_)
        return;
    applied_ = true;
    content_ = content;
    loadingBox_->setVisible(content == Content::Loading);
    listBox_->setVisible(content == Content::List);
    setVisible(content != Content::Nothing);
    update();
}

void AddTorrentFileSection::retranslate()
{
    loadingHeader_->retranslate();
    listHeader_->retranslate();
    // The placeholder holds a single text widget, so a search by type is enough to find it.
    placeholder_->findChild<AddTorrentSheetText*>()->setText(localizedText(QStringLiteral("Retrieving file details...")));
}

bool AddTorrentFileSection::eventFilter(QObject* watched, QEvent* event)
{
    // The box clips its list to its rounded bottom corners (the scroll bar
    // would poke out of them otherwise).
    if (watched == listView_ && event->type() == QEvent::Resize)
        FileListParts::clipToCardCorners(listView_);
    // Passed on, so the list still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void AddTorrentFileSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void AddTorrentFileSection::paintEvent(QPaintEvent*)
{
    if (content_ == Content::Nothing)
        return;
    // The header band is clipped to the box's corners (the loading box is
    // drawn the same: its band lies inside the outline anyway).
    const QWidget* header = content_ == Content::List ? static_cast<QWidget*>(listHeader_) : loadingHeader_;
    QPainter painter(this);
    // The band starts at the top of the section and is as high as the header. This fits because
    // the visible box and its header both sit at the top without a margin.
    FileListParts::paintCard(painter, QRectF(rect()), header->height());
}

} // namespace vx
