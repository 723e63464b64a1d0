/*
 * Shows one torrent task in two tabs, its details with a file list and its log, and offers to
 * edit, retry or verify it. setTask binds the panel to a store and a task id; store signals then
 * lead to refresh, which reads the task anew and writes it into widgets built once by the
 * constructor. While the panel is visible it also keeps a file observation open in the store,
 * renewed by a timer and ended when the panel is hidden or destroyed. The actions look the task up
 * again when clicked and report their outcome in toasts.
 */
#include "Features/Torrents/Views/TaskWindows/TaskInfoPanelContent.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentColors.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheetParts.h"
#include "Features/Torrents/Views/TaskList/TorrentRowController.h"
#include "Features/Torrents/Views/TaskList/TorrentStateColor.h"
#include "Features/Torrents/Views/TaskWindows/TaskWindowPieces.h"
#include "Features/Torrents/Views/TaskWindows/TorrentFileProgressBar.h"
#include "Features/Torrents/Views/TaskWindows/VerifyDownloadedFilesAlert.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QAbstractListModel>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace vx {

namespace {

    constexpr int fileRowHeight = 36;
    // Shared by the header and the row delegate, so that the "Progress" title and the bars stay in
    // one column: 12 of space, a bar of 86 and 12 again make 110.
    constexpr int progressColumnWidth = 110;
    // The starting width of the detail labels; retranslate widens a whole column when a
    // translation needs more.
    constexpr int detailLabelWidth = 91;
    const QString alertCategory = QStringLiteral("ui.alert");

    QString withColon(const QString& englishLabel)
    {
        return localizedText(englishLabel) + QLatin1Char(':');
    }

    // Returned without a parent: the layout the caller adds it to hands it to the widget that owns
    // the layout.
    AddTorrentSheetText* text(int size, QFont::Weight weight, AddTorrentSheetParts::ColorSource color,
        Qt::TextElideMode elide = Qt::ElideRight)
    {
        return new AddTorrentSheetText(size, weight, std::move(color), elide);
    }

    QPushButton* smallButton()
    {
        auto* button = new QPushButton;
        button->setFont(AddTorrentSheetParts::font(11, QFont::Normal));
        // With auto-default on, a focused button in a dialog would become the one that Enter
        // presses.
        button->setAutoDefault(false);
        return button;
    }

    // The save path: one line cut in the middle; focused, it holds the whole
    // path so that any part of it can be selected and copied.
    class SavePathField : public QLineEdit {
    public:
        SavePathField()
        {
            setReadOnly(true);
            setFrame(false);
            setFont(AddTorrentSheetParts::font(11, QFont::Medium));
            setContextMenuPolicy(Qt::DefaultContextMenu);
            setAttribute(Qt::WA_MacShowFocusRect, false);
            // Only the field's fill: its text keeps the appearance's colour.
            QPalette p;
            p.setColor(QPalette::Base, Qt::transparent);
            setPalette(p);
            setTextMargins(0, 0, 0, 0);
            // Ignoring the width hint keeps the field from claiming room of its own; it takes the
            // width it is given and showText shortens the path to fit.
            setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        }
        const QString& path() const { return path_; }
        void setPath(const QString& path)
        {
            // refresh passes the path in again and again, as often as every tick. Stopping here
            // for an unchanged path leaves the text, and with it a selection the user is making,
            // alone.
            if (path_ == path)
                return;
            path_ = path;
            showText();
        }

    protected:
        void focusInEvent(QFocusEvent* event) override
        {
            // The whole path goes in before the base class runs, because QLineEdit selects the
            // text when the focus comes by Tab: the selection then covers the full path and not
            // the shortened one.
            setText(path_);
            QLineEdit::focusInEvent(event);
        }
        void focusOutEvent(QFocusEvent* event) override
        {
            QLineEdit::focusOutEvent(event);
            // showText goes by hasFocus, so the path is shortened again once the field really has
            // lost the focus.
            showText();
        }
        void resizeEvent(QResizeEvent* event) override
        {
            QLineEdit::resizeEvent(event);
            showText();
        }

    private:
        void showText()
        {
            // With focus the full path stays in place at any width. It is set only when the text
            // differs, since setText would drop the selection and move the cursor.
            if (hasFocus()) {
                if (text() != path_)
                    setText(path_);
                return;
            }
            // The width left for the text, never below 0: contents 204 wide leave 200, and
            // contents 3 wide leave 0.
            const int room = std::max(0, contentsRect().width() - 4);
            const QString shown = fontMetrics().elidedText(path_, Qt::ElideMiddle, room);
            if (text() != shown) {
                setText(shown);
                // setText leaves the cursor at the end, which could scroll the field; at 0 the
                // start of the path is in view.
                setCursorPosition(0);
            }
        }
        QString path_;
    };

    // The header strip of the files section, its top corners rounded like the section.
    class FilesHeader : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            const QRectF r = QRectF(rect()).adjusted(1, 1, -1, 0);
            // The rounded shape reaches 12 below the strip, more than its radius of 11, so that
            // the cut with r removes the lower corners. For a header 32 high, r runs from 1 to 32
            // and the rounded shape from 1 to 44; its lower arcs begin at 33, outside r, and the
            // strip keeps a straight bottom edge.
            shape.addRoundedRect(r.adjusted(0, 0, 0, 12), 11, 11);
            QPainterPath bottomCut;
            bottomCut.addRect(r);
            painter.fillPath(shape.intersected(bottomCut), assetColor(ColorResource::Gray10));
        }
    };

    // The two lines of a file name at most, the second cut at the end.
    QString twoLines(const QString& name, const QFont& font, qreal width)
    {
        QString flat = name;
        // A line feed inside a name would add lines of its own and break the limit of two.
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(flat) <= width)
            return flat;
        QTextLayout layout(flat, font);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        // Laying out a single line at this width is enough to learn where the text breaks; the
        // rest is not laid out but elided below.
        first.setLineWidth(width);
        layout.endLayout();
        const int end = first.textStart() + first.textLength();
        // Either the first line took nothing or it took everything, so there is no second line to
        // make and the name goes back unbroken.
        if (end <= 0 || end >= flat.size())
            return flat;
        // For "Some long file name.mkv" breaking after "Some long ", end is 10: the first line
        // becomes "Some long" without its trailing space, and the second is "file name.mkv", cut
        // with an ellipsis if it is wider than width.
        return flat.left(end).trimmed() + QLatin1Char('\n') + metrics.elidedText(flat.mid(end), Qt::ElideRight, width);
    }

} // namespace

// --- tabs ---------------------------------------------------------------------------------------

const std::array<TaskInfoPanelContent::Tab, 2>& TaskInfoPanelContent::allTabs()
{
    // The order is a contract: the constructor uses the position as button id, buildDetails and
    // buildLogs are added as pages in the same order, and setSelectedTab and tabButton map Details
    // to 0 and the rest to 1.
    static const std::array<Tab, 2> tabs { Tab::Details, Tab::Logs };
    return tabs;
}

// One string serves as the tab button's object name prefix, as the English key of its title and as
// the value that tabFromRawValue accepts, so changing it affects all three.
QString TaskInfoPanelContent::rawValue(Tab tab)
{
    return tab == Tab::Details ? QStringLiteral("Details") : QStringLiteral("Logs");
}

// The comparison is exact, including case: "Logs" gives Tab::Logs, while "logs" or an empty string
// gives nullopt.
std::optional<TaskInfoPanelContent::Tab> TaskInfoPanelContent::tabFromRawValue(const QString& raw)
{
    for (Tab tab : allTabs())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

// One segment of the tab control: "Primary-400" with white text when selected.
class TaskInfoPanelContent::SegmentButton : public QAbstractButton {
public:
    SegmentButton(bool leading, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , leading_(leading)
    {
        setCheckable(true);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(AddTorrentSheetParts::font(12, QFont::Medium));
        // The text with 28 of padding, but at least 72: a text 30 wide gives 72, one 60 wide gives
        // 88.
        return { std::max(72, metrics.horizontalAdvance(text()) + 28), 24 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Rounded on the outer side only.
        QPainterPath rounded;
        rounded.addRoundedRect(r, 6, 6);
        QPainterPath square;
        // A square-cornered half is laid over the inner side of the rounded shape. For the leading
        // button 80 wide, r is 79 wide and the square covers its right 39.5, so only the left
        // corners stay round; the other button is the mirror image, and the two meet in a straight
        // edge.
        square.addRect(leading_ ? r.adjusted(r.width() / 2, 0, 0, 0) : r.adjusted(0, 0, -r.width() / 2, 0));
        const QPainterPath shape = rounded.united(square);
        painter.fillPath(shape, assetColor(isChecked() ? ColorResource::Primary400 : ColorResource::Background));
        painter.setPen(QPen(assetColor(isChecked() ? ColorResource::Primary400 : ColorResource::Gray20), 1));
        painter.drawPath(shape);
        painter.setFont(AddTorrentSheetParts::font(12, QFont::Medium));
        painter.setPen(isChecked() ? assetColor(ColorResource::White100) : addTorrentTextColor());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        // The widget paints itself completely, so without this ring keyboard focus would not be
        // visible.
        if (hasFocus()) {
            painter.setPen(QPen(assetColor(ColorResource::Primary400), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(r.adjusted(2, 2, -2, -2), 4, 4);
        }
    }

private:
    bool leading_;
};

// --- the file list ------------------------------------------------------------------------------

class TaskInfoPanelContent::FileListModel : public QAbstractListModel {
public:
    // FileRowDelegate reads these roles by number, Qt::UserRole + 1 for the progress and + 2 for
    // the size text. Reordering the names or inserting one in front would make it draw the wrong
    // data.
    enum Role { ProgressRole = Qt::UserRole + 1, SizeTextRole };

    using QAbstractListModel::QAbstractListModel;

    // A flat list: an entry has no children, so a valid parent reports 0 rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(files_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= files_.size())
            return {};
        const TorrentImportFileEntry& file = files_.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return file.name;
        // The row is painted by hand, so name, size and progress are joined here into one text for
        // assistive tools.
        case Qt::AccessibleTextRole:
            return QString(file.name + QStringLiteral(", ") + formatByteCount(file.size) + QStringLiteral(", ")
                + TorrentFileProgressBar::accessibilityValue(TorrentFileProgressBar::fileProgress(file)));
        case ProgressRole:
            return TorrentFileProgressBar::fileProgress(file);
        case SizeTextRole:
            return formatByteCount(file.size);
        default:
            return {};
        }
    }
    const TorrentImportFileEntries& files() const { return files_; }
    // Rows are the entries, identified by path: the same paths in the same
    // order refresh the rows in place (the view keeps its scroll position).
    void setFiles(const TorrentImportFileEntries& files)
    {
        // Lists that still share their storage are equal without a look at the entries. Otherwise
        // the full comparison follows, and an unchanged list sends no signal to the view.
        if (files.constData() == files_.constData() && files.size() == files_.size())
            return;
        if (files == files_)
            return;
        // Checks paths position by position and stops at the first difference. A different count,
        // a replaced path or the same paths in another order all lead to the reset below.
        bool samePaths = files.size() == files_.size();
        for (qsizetype i = 0; samePaths && i < files.size(); ++i)
            samePaths = files[i].path == files_[i].path;
        if (!samePaths) {
            beginResetModel();
            files_ = files;
            endResetModel();
            return;
        }
        // Same rows, new contents such as progress: dataChanged without a role list tells the view
        // that every role of these rows may have changed.
        files_ = files;
        if (!files_.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(files_.size()) - 1));
    }

private:
    TorrentImportFileEntries files_;
};

namespace {

    class FileRowDelegate : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;

        QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
        {
            // Constant for all rows, as the list's uniform item sizes require; the two lines of a
            // long name have to fit into it.
            return { option.rect.width(), fileRowHeight };
        }
        void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
        {
            const QRect row = option.rect;
            painter->save();
            const QFont font = AddTorrentSheetParts::font(11, QFont::Normal);
            painter->setFont(font);
            painter->setPen(addTorrentTextColor());
            // File part: the name (two lines at most), then the size.
            const QRect content = row.adjusted(12, 0, -12, 0);
            const QString size = index.data(Qt::UserRole + 2).toString();
            const QFontMetrics metrics(font);
            const int sizeWidth = metrics.horizontalAdvance(size);
            const QRect filePart = content.adjusted(0, 0, -progressColumnWidth, 0);
            // QRect::right() is the last pixel inside, hence the + 1. For a row from 0 with width
            // 400, content covers 12 to 387 and filePart 12 to 277; a size text 50 wide then
            // covers 228 to 277, and the name gets 266 - 50 - 8 = 208, leaving 8 between the two.
            const QRect sizeRect(filePart.right() - sizeWidth + 1, row.top(), sizeWidth, row.height());
            const QRect nameRect(
                filePart.left(), row.top(), std::max(0, filePart.width() - sizeWidth - 8), row.height());
            painter->drawText(nameRect, Qt::AlignLeading | Qt::AlignVCenter,
                twoLines(index.data(Qt::DisplayRole).toString(), font, nameRect.width()));
            painter->drawText(sizeRect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, size);
            // The bar under the "Progress" header: 86 wide, 12 either side.
            const QRectF bar(
                content.right() - progressColumnWidth + 1 + 12, row.top(), progressColumnWidth - 24, row.height());
            // In the same 400-wide row the progress column covers 278 to 387, and the bar starts
            // at 387 - 110 + 1 + 12 = 290 with a width of 86.
            TorrentFileProgressBar::paint(*painter, bar, index.data(Qt::UserRole + 1).toDouble());
            // The separator lies in the row's own last pixel line, so it needs no spacing between
            // rows.
            painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), assetColor(ColorResource::Gray20));
            painter->restore();
        }
    };

} // namespace

// --- detail cells -------------------------------------------------------------------------------

struct TaskInfoPanelContent::DetailCell {
    // Stays in English in every language: retranslate builds the visible label from it and
    // detailValue finds the cell by it.
    QString englishLabel;
    QWidget* cell = nullptr;
    AddTorrentSheetText* label = nullptr;
    AddTorrentSheetText* value = nullptr;
};

// Appends one label and value pair to a row and to cells_. The order of calls matters: refresh
// fills the cells by position, and retranslate takes even positions as the left column and odd
// ones as the right.
TaskInfoPanelContent::DetailCell* TaskInfoPanelContent::addCell(QLayout* row, const QString& englishLabel)
{
    auto cell = std::make_unique<DetailCell>();
    cell->englishLabel = englishLabel;
    cell->cell = new QWidget;
    cell->cell->setObjectName(englishLabel);
    // A blank cell draws nothing but keeps its half of the row.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Equal stretch with an ignored width hint splits the row in halves, whatever the texts need;
    // the retained size stops the other cell from spreading when this one is hidden.
    policy.setHorizontalStretch(1);
    policy.setRetainSizeWhenHidden(true);
    cell->cell->setSizePolicy(policy);
    auto* layout = new QHBoxLayout(cell->cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    cell->label = text(11, QFont::Normal, AddTorrentSheetParts::asset(ColorResource::Gray60));
    cell->label->setFixedWidth(detailLabelWidth);
    cell->value = text(11, QFont::Medium, AddTorrentSheetParts::text());
    cell->value->setStretches(true);
    layout->addWidget(cell->label, 0, Qt::AlignTop);
    layout->addWidget(cell->value, 1, Qt::AlignTop);
    row->addWidget(cell->cell);
    cells_.push_back(std::move(cell));
    // The cells are held through unique_ptr, so this pointer stays valid when the vector grows.
    return cells_.back().get();
}

// --- the panel ----------------------------------------------------------------------------------

TaskInfoPanelContent::TaskInfoPanelContent(Services services, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
    , wakeTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("TaskInfoPanelContent"));
    // The timer is only prepared here; startFileObservation starts it and stopFileObservation
    // stops it.
    wakeTimer_->setTimerType(Qt::PreciseTimer);
    wakeTimer_->setInterval(services_.fileObservationWake);
    connect(wakeTimer_, &QTimer::timeout, this, &TaskInfoPanelContent::renewFileObservation);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 22, 20, 20);
    column->setSpacing(18);

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    tabs->addStretch(1);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (size_t i = 0; i < allTabs().size(); ++i) {
        auto* button = new SegmentButton(i == 0, this);
        button->setObjectName(rawValue(allTabs()[i]) + QStringLiteral("Tab"));
        group->addButton(button, int(i));
        tabs->addWidget(button);
        tabButtons_[i] = button;
    }
    tabs->addStretch(1);
    tabButtons_[0]->setChecked(true);
    // idClicked comes from user clicks and not from setChecked, so setSelectedTab can check a
    // button without calling itself again.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { setSelectedTab(allTabs()[size_t(id)]); });
    column->addLayout(tabs);

    auto* card = new TaskWindowCard(12, this);
    auto* cardLayout = new QVBoxLayout(card);
    // Clear of the rounded corners, which the pages would otherwise cover.
    cardLayout->setContentsMargins(4, 4, 4, 4);
    pages_ = new QStackedWidget(card);
    pages_->addWidget(buildDetails());
    pages_->addWidget(buildLogs());
    cardLayout->addWidget(pages_);
    column->addWidget(card, 1);

    // Needs all the widgets that buildDetails and buildLogs create, as it writes to them without
    // null checks; the same holds for applyAppearance.
    retranslate();
    applyAppearance();
}

TaskInfoPanelContent::~TaskInfoPanelContent()
{
    // The panel can be destroyed while it is still observing, so the observation is ended here as
    // well as in hideEvent.
    stopFileObservation();
}

// Builds a stack of two pages, a notice and the scrolling details; refresh picks one by whether
// the store knows the task. The values and most texts stay empty here and come from refresh and
// retranslate.
QWidget* TaskInfoPanelContent::buildDetails()
{
    detailsStack_ = new QStackedWidget;
    unavailable_ = new QLabel;
    unavailable_->setTextFormat(Qt::PlainText);
    unavailable_->setAlignment(Qt::AlignCenter);
    unavailable_->setWordWrap(true);
    unavailable_->setFont(AddTorrentSheetParts::font(11, QFont::Medium));
    detailsStack_->addWidget(unavailable_);

    detailsScroll_ = new QScrollArea;
    detailsScroll_->setFrameShape(QFrame::NoFrame);
    detailsScroll_->setWidgetResizable(true);
    detailsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detailsScroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(8, 8, 8, 8); // 12 from the card's edge
    stack->setSpacing(12);

    // Name and state.
    auto* titleGroup = new QVBoxLayout;
    titleGroup->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(12);
    nameTitle_ = text(11, QFont::Normal, AddTorrentSheetParts::asset(ColorResource::Gray60));
    stateTitle_ = text(11, QFont::Medium, AddTorrentSheetParts::text());
    nameRow->addWidget(nameTitle_);
    nameRow->addStretch(1);
    nameRow->addWidget(stateTitle_);
    titleGroup->addLayout(nameRow);
    name_ = text(11, QFont::Medium, AddTorrentSheetParts::text());
    name_->setObjectName(QStringLiteral("TaskName"));
    name_->setStretches(true);
    titleGroup->addWidget(name_);
    stack->addLayout(titleGroup);

    // Where it is saved.
    auto* locationGroup = new QVBoxLayout;
    locationGroup->setSpacing(6);
    auto* savedRow = new QHBoxLayout;
    savedRow->setSpacing(8);
    savedAsTitle_ = text(11, QFont::Normal, AddTorrentSheetParts::asset(ColorResource::Gray60));
    savedRow->addWidget(savedAsTitle_);
    savedRow->addStretch(1);
    auto* edit = smallButton();
    edit->setObjectName(QStringLiteral("EditDownloadButton"));
    editDownloadButton_ = edit;
    connect(edit, &QPushButton::clicked, this, &TaskInfoPanelContent::editDownload);
    savedRow->addWidget(edit);
    locationGroup->addLayout(savedRow);
    auto* path = new SavePathField;
    path->setObjectName(QStringLiteral("SavePath"));
    savePath_ = path;
    locationGroup->addWidget(path);
    stack->addLayout(locationGroup);

    stack->addWidget(new TaskWindowDivider);

    auto* grid = new QVBoxLayout;
    grid->setSpacing(10);
    // Adds the left cell first, which gives it the even position in cells_ that retranslate and
    // refresh rely on.
    auto gridRow = [&](const QString& left, const QString& right) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        addCell(row, left);
        addCell(row, right);
        grid->addLayout(row);
    };
    // The ten cells from here on must keep the order of the values array in refresh: "Size" is 0,
    // "Start Date" 1, and so on to "Elapsed Time" at 9. A row moved or added here needs the same
    // change there.
    gridRow(QStringLiteral("Size"), QStringLiteral("Start Date"));
    grid->addWidget(new TaskWindowDivider);
    gridRow(QStringLiteral("Downloaded"), QStringLiteral("Download Speed"));
    gridRow(QStringLiteral("Uploaded"), QStringLiteral("Upload Speed"));
    gridRow(QStringLiteral("Seeds"), QStringLiteral("Peers"));
    gridRow(QStringLiteral("Remaining time"), QStringLiteral("Elapsed Time"));
    grid->addWidget(buildFilesSection());

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    auto* retry = smallButton();
    retry->setObjectName(QStringLiteral("RetryConnectionButton"));
    auto* verify = smallButton();
    verify->setObjectName(QStringLiteral("VerifyDownloadedFilesButton"));
    // With their width hints ignored and equal stretch, the two buttons share the row evenly even
    // when one text is much longer.
    retry->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    verify->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    retryButton_ = retry;
    verifyButton_ = verify;
    connect(retry, &QPushButton::clicked, this, &TaskInfoPanelContent::retryConnection);
    connect(verify, &QPushButton::clicked, this, &TaskInfoPanelContent::requestVerification);
    actions->addWidget(retry, 1);
    actions->addWidget(verify, 1);
    grid->addLayout(actions);
    stack->addLayout(grid);
    stack->addStretch(1);

    detailsScroll_->setWidget(content);
    detailsStack_->addWidget(detailsScroll_);
    return detailsStack_;
}

// Builds the file list under a header strip. The section starts hidden, and refresh shows it once
// the task has files.
QWidget* TaskInfoPanelContent::buildFilesSection()
{
    auto* section = new TaskWindowCard(12);
    section->setObjectName(QStringLiteral("FilesSection"));
    filesSection_ = section;
    auto* column = new QVBoxLayout(section);
    // 4 below the last row, which also keeps the list off the bottom corners.
    column->setContentsMargins(1, 0, 1, 4);
    column->setSpacing(0);

    auto* header = new FilesHeader;
    header->setFixedHeight(32);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(0);
    filesTitle_ = text(11, QFont::DemiBold, AddTorrentSheetParts::text());
    filesTitle_->setStretches(true);
    progressTitle_ = text(11, QFont::DemiBold, AddTorrentSheetParts::text());
    // The same column width and side margin of 12 as in FileRowDelegate keep the title in line
    // with the rows below.
    progressTitle_->setFixedWidth(progressColumnWidth);
    headerRow->addWidget(filesTitle_, 1);
    headerRow->addWidget(progressTitle_);
    column->addWidget(header);

    fileModel_ = new FileListModel(this);
    fileList_ = new QListView;
    fileList_->setObjectName(QStringLiteral("FileList"));
    fileList_->setModel(fileModel_);
    fileList_->setItemDelegate(new FileRowDelegate(fileList_));
    // Uniform rows: only the rows in the viewport are laid out and painted.
    fileList_->setUniformItemSizes(true);
    fileList_->setFrameShape(QFrame::NoFrame);
    fileList_->setSelectionMode(QAbstractItemView::NoSelection);
    fileList_->setFocusPolicy(Qt::NoFocus);
    fileList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fileList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    fileList_->viewport()->setAutoFillBackground(false);
    // Three rows of 36 make 108, so 20 of a fourth row remain visible and show that the list goes
    // on; longer lists scroll inside this height.
    fileList_->setFixedHeight(128);
    column->addWidget(fileList_);
    section->hide();
    return section;
}

QWidget* TaskInfoPanelContent::buildLogs()
{
    logsScroll_ = new QScrollArea;
    logsScroll_->setObjectName(QStringLiteral("Logs"));
    logsScroll_->setFrameShape(QFrame::NoFrame);
    logsScroll_->setWidgetResizable(true);
    logsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    logsScroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(8, 8, 8, 8); // 12 from the card's edge
    outer->setSpacing(0);
    // The rows get a layout of their own, so that refreshLogs can empty it completely without
    // removing the stretch that keeps them at the top.
    logRows_ = new QVBoxLayout;
    logRows_->setSpacing(8);
    outer->addLayout(logRows_);
    outer->addStretch(1);
    logsScroll_->setWidget(content);
    return logsScroll_;
}

// Binds the panel to a store and a task. Connections are renewed only when the store changes, the
// observation when either changes, and the contents are refreshed in any case. A null store leaves
// the panel on its notice page.
void TaskInfoPanelContent::setTask(TorrentStore* store, const QString& torrentID)
{
    const bool taskChanged = store != store_ || torrentID != torrentID_;
    if (store != store_) {
        // The old store's connections must go before the new ones are made, or its signals would
        // keep refreshing this panel.
        for (const QMetaObject::Connection& connection : std::as_const(storeConnections_))
            disconnect(connection);
        storeConnections_.clear();
        store_ = store;
        if (store) {
            // Unlike the tick and log handlers below, this one also runs while the panel is
            // hidden.
            storeConnections_.append(connect(store, &TorrentStore::tasksChanged, this, &TaskInfoPanelContent::refresh));
            // The list is published only when it differs, but the elapsed time
            // moves every second, and the log gains entries (a retry's answer
            // from the engine) that no publication carries.
            storeConnections_.append(connect(store, &TorrentStore::refreshTicked, this, [this] {
                if (isVisible())
                    refresh();
            }));
            storeConnections_.append(connect(&store->useCases().taskLogStore(), &TorrentTaskLogStore::entriesChanged,
                this, [this](const TorrentTaskID& id) {
                    // Entries of other tasks are ignored, and a hidden panel skips the update
                    // because showEvent refreshes everything.
                    if (isVisible() && id.rawValue == torrentID_)
                        refreshLogs();
                }));
            storeConnections_.append(connect(store, &TorrentStore::isSessionRunningChanged, this, [this] {
                // A (re)started session has no observation of this task yet;
                // its tasks may arrive with a later publication.
                if (store_ && store_->isSessionRunning())
                    renewFileObservation();
            }));
        }
    }
    torrentID_ = torrentID;
    if (taskChanged) {
        // Forgets the lines of the former task, so that refreshLogs does not take them for those
        // of the new one.
        shownLogEntries_.clear();
        // torrentID_ is already the new id here. startFileObservation first ends the old
        // observation through its stored stop function; a hidden panel waits for showEvent
        // instead.
        if (isVisible())
            startFileObservation();
    }
    refresh();
}

void TaskInfoPanelContent::setSelectedTab(Tab tab)
{
    selectedTab_ = tab;
    const size_t index = tab == Tab::Details ? 0 : 1;
    // The button group is exclusive, so checking one button unchecks the other.
    tabButtons_[index]->setChecked(true);
    pages_->setCurrentIndex(int(index));
}

QAbstractButton* TaskInfoPanelContent::tabButton(Tab tab) const
{
    return tabButtons_[tab == Tab::Details ? 0 : 1];
}

// Reads the task from the store and writes it into the existing widgets. It runs on each list
// change, on ticks while visible, after setTask and when the panel is shown, so the steps below
// avoid work when nothing differs.
void TaskInfoPanelContent::refresh()
{
    const TorrentTaskID id(torrentID_);
    const std::optional<TorrentTaskInfo> info = store_ ? store_->taskInfo(id) : std::nullopt;
    if (!info) {
        detailsStack_->setCurrentWidget(unavailable_);
        // The files are cleared, but the other fields keep their last values behind the notice
        // page; showsTaskInfo tells whether they count.
        fileModel_->setFiles({});
        refreshLogs();
        return;
    }
    detailsStack_->setCurrentWidget(detailsScroll_);
    name_->setText(info->name);
    // The colour source is replaced only when the state differs. It holds its own copy of the
    // state, because info ends with this call.
    if (shownState_ != info->state) {
        shownState_ = info->state;
        const TorrentState state = info->state;
        stateTitle_->setColor([state] { return statusColor(state); });
    }
    stateTitle_->setText(localizedTitle(info->state));
    // savePath_ was created as a SavePathField in buildDetails, which is what makes this cast
    // valid.
    static_cast<SavePathField*>(savePath_)->setPath(info->savePath);

    // Matched to cells_ by position: values[3] is the download speed because "Download Speed" was
    // the fourth cell added. The loop below runs over cells_, so the array must have at least as
    // many entries.
    const QString values[]
        = { info->totalSizeText, info->startDateText, info->downloadedText, info->downloadSpeedText, info->uploadedText,
              info->uploadSpeedText, info->seedsText, info->peersText, info->remainingTimeText, info->elapsedTimeText };
    for (size_t i = 0; i < cells_.size(); ++i) {
        DetailCell& cell = *cells_[i];
        cell.value->setText(values[i]);
        // A value without text hides its label too, while the cell keeps its space; detailValue
        // then reports nullopt.
        cell.cell->setVisible(!values[i].isEmpty());
    }

    // An earlier attempt came too early, before the session ran or the task was listed. Trying
    // again here starts the observation with the first suitable refresh and not only at the next
    // wake of the timer.
    if (observing_ && observationRefused_ && store_->isSessionRunning())
        observeFiles();
    // The files come from the task's view state and not from info, and a task missing there counts
    // as having no files.
    const std::optional<TorrentTaskViewState> task = store_->findTask(id);
    const TorrentImportFileEntries files = task ? task->files : TorrentImportFileEntries();
    fileModel_->setFiles(files);
    filesSection_->setVisible(!files.isEmpty());
    filesTitle_->setText(localizedFormat(QStringLiteral("Torrent Files (%d)"), { qlonglong(files.size()) }));

    retryButton_->setEnabled(store_->canRetryConnection(id));
    verifyButton_->setEnabled(store_->canVerifyDownloadedFiles(id, false));
    refreshLogs();
}

// Rebuilds the log rows, but only when what they show has changed, so that the regular refreshes
// do not replace the labels each time. Without a store or a task id the list becomes empty.
void TaskInfoPanelContent::refreshLogs()
{
    TorrentTaskLogEntries entries;
    if (store_ && !torrentID_.isEmpty())
        entries = store_->useCases().taskLogStore().entries(TorrentTaskID(torrentID_));
    // Entries get new ids at every read: what is shown is their time and text.
    QList<std::pair<QDateTime, QString>> shown;
    shown.reserve(entries.size());
    for (const TorrentTaskLogEntry& entry : std::as_const(entries))
        shown.append({ entry.timestamp, entry.message });
    // The count is needed as well: after setTask has cleared shownLogEntries_, a new task without
    // entries compares equal, yet the rows of the former task are still there and must be removed.
    if (shown == shownLogEntries_ && logRows_->count() == entries.size())
        return;
    shownLogEntries_ = shown;
    // takeAt only detaches the item from the layout, so the row widget and the item are deleted
    // separately, the widget first because it is reached through the item.
    while (QLayoutItem* item = logRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const TorrentTaskLogEntry& entry : std::as_const(entries)) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* time = new QLabel(entry.displayTimestamp());
        time->setTextFormat(Qt::PlainText);
        time->setFont(AddTorrentSheetParts::font(11, QFont::Normal));
        // One width for all times lets the messages start in the same column.
        time->setFixedWidth(118);
        time->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        time->setObjectName(QStringLiteral("LogTime"));
        auto* message = new QLabel;
        makeLabelPlainText(*message);
        message->setText(entry.displayMessage());
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        message->setFont(AddTorrentSheetParts::font(11, QFont::Medium));
        // Its height follows the width it gets (wrapped lines), not its one-line hint.
        QSizePolicy wrapping(QSizePolicy::Preferred, QSizePolicy::Minimum);
        wrapping.setHeightForWidth(true);
        message->setSizePolicy(wrapping);
        // An explicit minimum replaces the label's own, which a long word could push beyond the
        // viewport.
        message->setMinimumWidth(1);
        layout->addWidget(time, 0, Qt::AlignTop);
        layout->addWidget(message, 1, Qt::AlignTop);
        logRows_->addWidget(row);
    }
    // The new time labels do not have the grey palette yet.
    applyAppearance();
}

// The grey labels take "Gray-60" of the appearance in force.
void TaskInfoPanelContent::applyAppearance()
{
    QPalette grey;
    grey.setColor(QPalette::WindowText, assetColor(ColorResource::Gray60));
    unavailable_->setPalette(grey);
    // Finds the time labels by the object name that refreshLogs gives them, as no list of them is
    // kept.
    for (QLabel* time : findChildren<QLabel*>(QStringLiteral("LogTime")))
        time->setPalette(grey);
}

void TaskInfoPanelContent::retranslate()
{
    for (Tab tab : allTabs())
        tabButton(tab)->setText(localizedText(rawValue(tab)));
    unavailable_->setText(localizedText(QStringLiteral("Task information is not available.")));
    nameTitle_->setText(withColon(QStringLiteral("Name")));
    savedAsTitle_->setText(withColon(QStringLiteral("Saved as")));
    editDownloadButton_->setText(localizedText(QStringLiteral("Edit Download")));
    // The labels of a column share one width, 91 or what its longest needs
    // (translations run longer), so that the column's values line up.
    const QFontMetrics metrics(AddTorrentSheetParts::font(11, QFont::Normal));
    // One width for each column: cells 0, 2, 4 share the first and 1, 3, 5 the second. If the
    // longest left label measures 105, every left label gets 107; one of 140 asks for 142 but is
    // held to 130 below, so that room is left for the values.
    int labelWidths[2] = { detailLabelWidth, detailLabelWidth };
    for (size_t i = 0; i < cells_.size(); ++i) {
        int& width = labelWidths[i % 2];
        width = std::max(width, metrics.horizontalAdvance(withColon(cells_[i]->englishLabel)) + 2);
    }
    // A second pass, because a column's width is known only after all its labels have been
    // measured.
    for (size_t i = 0; i < cells_.size(); ++i) {
        cells_[i]->label->setText(withColon(cells_[i]->englishLabel));
        cells_[i]->label->setFixedWidth(std::min(labelWidths[i % 2], 130));
    }
    progressTitle_->setText(localizedText(QStringLiteral("Progress")));
    retryButton_->setText(localizedText(QStringLiteral("Retry Connection")));
    verifyButton_->setText(localizedText(QStringLiteral("Verify Downloaded Files")));
    for (SegmentButton* button : tabButtons_)
        button->updateGeometry();
}

// --- file-list observation ----------------------------------------------------------------------

void TaskInfoPanelContent::startFileObservation()
{
    // Ends a running observation first, so that its stop function is called before a new one takes
    // its place.
    stopFileObservation();
    // observing_ stays false in this case, so showEvent will try again the next time.
    if (!store_ || torrentID_.isEmpty())
        return;
    observing_ = true;
    observeFiles();
    wakeTimer_->start();
}

void TaskInfoPanelContent::observeFiles()
{
    const TorrentTaskID id(torrentID_);
    // The panel's own judgement made before the request: without a running session or a listed
    // task the attempt counts as refused, and refresh repeats it. The former stop function is
    // overwritten below without being called.
    observationRefused_ = !store_->isSessionRunning() || !store_->findTask(id);
    stopObservation_ = store_->observeFileDetails(id, std::chrono::seconds(1));
}

void TaskInfoPanelContent::renewFileObservation()
{
    // The store replaces any observation of the task, its own included; one
    // that ended meanwhile (session restart, another window's stop) starts again.
    if (!observing_ || !store_)
        return;
    observeFiles();
}

void TaskInfoPanelContent::stopFileObservation()
{
    wakeTimer_->stop();
    observing_ = false;
    // The stored function is emptied before it is called, so a second or nested call finds nothing
    // to stop; calling this method repeatedly is therefore harmless.
    if (std::function<void()> stop = std::exchange(stopObservation_, {}))
        stop();
}

bool TaskInfoPanelContent::isObservingFiles() const
{
    // Tells that the panel wants an observation, which is also true while the last attempt counts
    // as refused.
    return observing_;
}

void TaskInfoPanelContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // setTask may already have started it, and a second start would needlessly end and reopen the
    // observation.
    if (!observing_)
        startFileObservation();
    // Catches up on the ticks and log entries that were skipped while the panel was hidden.
    refresh();
}

void TaskInfoPanelContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopFileObservation();
}

void TaskInfoPanelContent::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The state title and the files title are translated in refresh and not in retranslate, so
        // both calls are needed.
        refresh();
    } else if (event->type() == QEvent::PaletteChange) {
        applyAppearance();
    }
}

// --- actions ------------------------------------------------------------------------------------

void TaskInfoPanelContent::editDownload()
{
    // Without a callback to present the editor the button does nothing.
    if (!store_ || !services_.presentEditDownload)
        return;
    const std::optional<TorrentTaskInfo> info = store_->taskInfo(TorrentTaskID(torrentID_));
    if (!info)
        return;
    // The result arrives later, so the completion holds this toast action and not the panel.
    // Updated and Failed each show a toast; another result is passed over in silence.
    const ShowToastAction toast = ShowToastAction::forWidget(this);
    services_.presentEditDownload(
        info->id, *store_,
        [toast](TorrentEditDownloadApplyResult result) {
            if (result == TorrentEditDownloadApplyResult::Updated)
                toast(TorrentRowController::successToast(localizedText(QStringLiteral("Download task updated"))));
            else if (result == TorrentEditDownloadApplyResult::Failed)
                toast(TorrentRowController::failureToast(localizedText(QStringLiteral("Couldn’t update download."))));
        },
        toast);
}

void TaskInfoPanelContent::retryConnection()
{
    if (!store_)
        return;
    const std::optional<TorrentTaskInfo> info = store_->taskInfo(TorrentTaskID(torrentID_));
    // A task that is gone gives false without asking the store, so the user sees the failure toast
    // for it too.
    const bool started = info && store_->retryConnection(TorrentTaskID(info->id));
    ShowToastAction::forWidget(this)(started
            ? TorrentRowController::successToast(localizedText(QStringLiteral("Retrying connection")))
            : TorrentRowController::failureToast(localizedText(QStringLiteral("Couldn’t retry connection"))));
}

// Asks before verifying. The question is opened without blocking, and its finished signal leads to
// answerVerification, where the work starts.
void TaskInfoPanelContent::requestVerification()
{
    // One question at a time: a second click while the box exists is ignored.
    if (!store_ || verificationAlert_)
        return;
    const std::optional<TorrentTaskInfo> info = store_->taskInfo(TorrentTaskID(torrentID_));
    if (!info)
        return;
    CrashReporting::breadcrumbs().addBreadcrumb(QStringLiteral("verify_downloaded_files_alert_presented"),
        alertCategory, { { QStringLiteral("task_state"), toString(info->state) } }, CrashReportLevel::Info);
    // The answer acts on this task even if the window shows another by then.
    pendingVerificationTorrentID_ = info->id;

    const VerifyDownloadedFilesAlert alert = makeVerifyDownloadedFilesAlert(window());
    QMessageBox* box = alert.box;
    QPushButton* verify = alert.verify;
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    verificationAlert_ = box;
    QPointer<TaskInfoPanelContent> self(this);
    // Closing the box in any other way than with the verify button counts as a refusal.
    connect(box, &QMessageBox::finished, this, [self, box, verify] {
        if (self)
            self->answerVerification(box->clickedButton() == verify);
    });
    // Returns at once, so everything the answer needs must be stored before this call.
    box->open();
}

void TaskInfoPanelContent::answerVerification(bool confirmed)
{
    // Both fields are reset before any return below, so that the button works again and an old id
    // cannot serve a later question.
    verificationAlert_ = nullptr;
    const std::optional<QString> id = std::exchange(pendingVerificationTorrentID_, std::nullopt);
    if (!confirmed) {
        CrashReporting::breadcrumbs().addBreadcrumb(QStringLiteral("verify_downloaded_files_alert_completed"),
            alertCategory, { { QStringLiteral("confirmed"), false } }, CrashReportLevel::Info);
        return;
    }
    if (!id)
        return;
    CrashReporting::breadcrumbs().addBreadcrumb(QStringLiteral("verify_downloaded_files_alert_completed"),
        alertCategory, { { QStringLiteral("confirmed"), true } }, CrashReportLevel::Info);
    // The store is the one held when the answer comes, which setTask may have set to null in the
    // meantime. The user did confirm, so this is reported as a failure.
    if (!store_) {
        ShowToastAction::forWidget(this)(
            TorrentRowController::verificationToast(TorrentFileVerificationResult::Failed));
        return;
    }
    // Taken now and captured by value, because the completion may run after this method has
    // returned.
    const ShowToastAction toast = ShowToastAction::forWidget(this);
    auto verification = store_->verifyDownloadedFiles(TorrentTaskID(*id), std::nullopt, false, false,
        [toast](TorrentFileVerificationResult result) { toast(TorrentRowController::verificationToast(result)); });
    Q_UNUSED(verification); // runs on; its completion reports the outcome
}

// --- for tests ----------------------------------------------------------------------------------

bool TaskInfoPanelContent::showsTaskInfo() const
{
    return detailsStack_->currentWidget() == detailsScroll_;
}

std::optional<QString> TaskInfoPanelContent::detailValue(const QString& englishLabel) const
{
    for (const auto& cell : cells_) {
        if (cell->englishLabel == englishLabel) {
            // isHidden looks at the cell's own flag and not at whether it is on screen, so a value
            // can be read while the panel itself is not shown.
            if (cell->cell->isHidden())
                return std::nullopt;
            return cell->value->text();
        }
    }
    return std::nullopt;
}

QString TaskInfoPanelContent::taskName() const
{
    return name_->text();
}

QString TaskInfoPanelContent::stateTitle() const
{
    return stateTitle_->text();
}

QString TaskInfoPanelContent::savePath() const
{
    // The full path, even while the field displays a shortened one.
    return static_cast<SavePathField*>(savePath_)->path();
}

bool TaskInfoPanelContent::showsFiles() const
{
    // Both conditions count, because the section keeps its last visibility when refresh switches
    // to the notice page.
    return showsTaskInfo() && !filesSection_->isHidden();
}

QString TaskInfoPanelContent::filesTitle() const
{
    return filesTitle_->text();
}

QAbstractItemModel* TaskInfoPanelContent::fileModel() const
{
    return fileModel_;
}

QStringList TaskInfoPanelContent::logLines() const
{
    QStringList lines;
    for (int i = 0; i < logRows_->count(); ++i) {
        const QList<QLabel*> labels
            = logRows_->itemAt(i)->widget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        // A row holds its time label first and its message second, the order in which refreshLogs
        // adds them; the two are joined with two spaces.
        if (labels.size() == 2)
            lines.append(labels[0]->text() + QStringLiteral("  ") + labels[1]->text());
    }
    return lines;
}

} // namespace vx
