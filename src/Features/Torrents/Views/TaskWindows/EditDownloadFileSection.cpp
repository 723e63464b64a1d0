#include "Features/Torrents/Views/TaskWindows/EditDownloadFileSection.h"

#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentColors.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentFileList.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheetParts.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowModel.h"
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

    constexpr int cardRadius = 12;
    constexpr int padding = 12;
    constexpr int rowVerticalPadding = 8;
    constexpr int symbolSize = 12;

    using namespace AddTorrentSheetParts;

    const TorrentImportFileEntries& draftFiles(const EditDownloadWindowModel* model)
    {
        static const TorrentImportFileEntries none;
        return model && model->draft() ? model->draft()->files : none;
    }

    // The header check box: only the symbol is the button, never taking focus.
    class HeaderCheckBox : public QAbstractButton {
    public:
        explicit HeaderCheckBox(QWidget* parent)
            : QAbstractButton(parent)
        {
            setFocusPolicy(Qt::NoFocus);
            setFixedSize(symbolSize + 4, symbolSize + 4);
        }
        void setState(FileSelectionState state)
        {
            if (state_ == state && !accessibleName().isEmpty())
                return;
            state_ = state;
            setAccessibleName(AddTorrentFileSection::headerSymbol(state));
            update();
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            paintSymbol(painter, QRectF(rect()), AddTorrentFileSection::headerSymbol(state_),
                QSize(symbolSize, symbolSize),
                assetColor(state_ == FileSelectionState::None ? ColorResource::Gray40 : ColorResource::Primary400),
                devicePixelRatioF());
        }

    private:
        FileSelectionState state_ = FileSelectionState::None;
    };

} // namespace

// --- list model ----------------------------------------------------------------

EditDownloadFileListModel::EditDownloadFileListModel(EditDownloadWindowModel* model, QObject* parent)
    : QAbstractListModel(parent)
    , model_(model)
    , shown_(draftFiles(model))
{
    if (model_)
        connect(model_, &EditDownloadWindowModel::draftChanged, this, &EditDownloadFileListModel::refresh);
}

int EditDownloadFileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant EditDownloadFileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= shown_.size())
        return {};
    const TorrentImportFileEntry& entry = shown_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry.name;
    case Qt::ToolTipRole:
        return plainToolTip(entry.path);
    case SizeTextRole:
        return formatByteCount(entry.size);
    case SelectedRole:
        return entry.isSelected;
    default:
        return {};
    }
}

void EditDownloadFileListModel::refresh()
{
    const TorrentImportFileEntries& files = draftFiles(model_);
    // Most draft changes (folder, start mode) leave the list alone; it is
    // then the very same shared list and compares at once.
    if (files == shown_)
        return;
    bool samePaths = files.size() == shown_.size();
    for (qsizetype i = 0; samePaths && i < files.size(); ++i)
        samePaths = files.at(i).path == shown_.at(i).path;
    if (!samePaths) {
        beginResetModel();
        shown_ = files;
        endResetModel();
        return;
    }
    int first = -1;
    int last = -1;
    for (int row = 0; row < files.size(); ++row) {
        if (files.at(row).isSelected != shown_.at(row).isSelected) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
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

    static int rowHeight()
    {
        return QFontMetrics(AddTorrentSheetParts::font(11, QFont::Normal)).height() + 2 * rowVerticalPadding;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return { 0, rowHeight() }; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = index.data(EditDownloadFileListModel::SelectedRole).toBool();
        const QRect content = option.rect.adjusted(padding, rowVerticalPadding, -padding, -rowVerticalPadding);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->save();
        QRectF frame(content.left(), content.center().y() - symbolSize / 2.0 + 0.5, symbolSize, symbolSize);
        paintSymbol(*painter, frame,
            selected ? QStringLiteral("symbol_checkmark_square_fill") : QStringLiteral("symbol_square"),
            QSize(symbolSize, symbolSize), assetColor(selected ? ColorResource::Primary400 : ColorResource::Gray40),
            ratio);
        frame.translate(symbolSize + 6, 0);
        paintSymbol(*painter, frame, QStringLiteral("symbol_doc"), QSize(symbolSize, symbolSize),
            assetColor(ColorResource::Gray20), ratio);

        const QFont textFont = AddTorrentSheetParts::font(11, QFont::Normal);
        painter->setFont(textFont);
        painter->setPen(selected ? addTorrentTextColor() : assetColor(ColorResource::Gray60));
        const QFontMetrics metrics(textFont);
        const QString size = index.data(EditDownloadFileListModel::SizeTextRole).toString();
        const int sizeWidth = metrics.horizontalAdvance(size);
        const QRect sizeRect(content.right() + 1 - sizeWidth, content.top(), sizeWidth, content.height());
        painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, size);
        const int nameLeft = int(frame.right()) + 6;
        const QRect nameRect(nameLeft, content.top(), std::max(0, sizeRect.left() - 12 - nameLeft), content.height());
        // drawText with a plain string never reads markup: a name like "<b>x</b>" shows as written.
        const QString name
            = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width());
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        painter->restore();
    }
};

// --- section -------------------------------------------------------------------------

EditDownloadFileSection::EditDownloadFileSection(EditDownloadWindowModel* model, std::function<void()> onToggleAll,
    std::function<void(int)> onToggleFile, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("EditDownloadFileSection"));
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
    headerRow->setContentsMargins(padding - 1, padding, padding - 1, padding);
    headerRow->setSpacing(4);
    headerCheckBox_ = new HeaderCheckBox(header_);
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
    listView_->setItemDelegate(new RowDelegate(listView_));
    // Every row is as high as the next: no row is measured, only the rows in
    // sight are painted, so ten thousand files cost no more than ten.
    listView_->setUniformItemSizes(true);
    listView_->setSelectionMode(QAbstractItemView::NoSelection);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setFocusPolicy(Qt::NoFocus);
    listView_->setFrameShape(QFrame::NoFrame);
    listView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listView_->verticalScrollBar()->setSingleStep(RowDelegate::rowHeight());
    listView_->setSpacing(0);
    listView_->setAutoFillBackground(false);
    listView_->viewport()->setAutoFillBackground(false);
    listView_->setFixedHeight(listHeight);
    connect(
        listView_, &QListView::clicked, this, [onToggleFile](const QModelIndex& index) { onToggleFile(index.row()); });
    listLayout->addWidget(listView_);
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
    static_cast<HeaderCheckBox*>(headerCheckBox_)->setState(fileSelectionState(files));
    const bool showsList = !files.isEmpty();
    if (showsList == showsList_ && listBox_->isHidden() == !showsList)
        return;
    showsList_ = showsList;
    listBox_->setVisible(showsList);
    emptyBox_->setVisible(!showsList);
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
    if (watched == listView_ && event->type() == QEvent::Resize) {
        const QSize size = listView_->size();
        QPainterPath shape;
        shape.addRoundedRect(
            QRectF(0, -cardRadius, size.width(), size.height() + cardRadius), cardRadius - 1, cardRadius - 1);
        listView_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    return QWidget::eventFilter(watched, event);
}

void EditDownloadFileSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, cardRadius, cardRadius);
    painter.fillPath(shape, assetColor(ColorResource::Background));
    if (showsList_) {
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(QRectF(0, 0, width(), header_->height()), assetColor(ColorResource::Gray10));
        painter.restore();
    }
    painter.setPen(QPen(assetColor(ColorResource::Gray20), 1));
    painter.drawPath(shape);
}

} // namespace vx
