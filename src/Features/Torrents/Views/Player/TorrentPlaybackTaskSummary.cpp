/*
 * Derives the texts, tint and bar fill for a task and shows them in a header widget. setTask()
 * stores the task and calls apply(), which builds a TorrentTaskSummaryState through
 * taskSummaryState() and hands its parts to child widgets that the constructor created once. The
 * children paint themselves, while the summary paints the background and the tile's shadow beneath
 * them. Because the task is kept, a language change can run apply() again without the host sending
 * it anew.
 */
#include "Features/Torrents/Views/Player/TorrentPlaybackTaskSummary.h"

#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Features/Torrents/Views/Player/TorrentPlayerViewParts.h"
#include "Features/Torrents/Views/TaskList/TorrentStateColor.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Painting/SoftShadow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vx {

namespace {

    namespace Parts = TorrentPlayerViewParts;

    // sizeHint() adds up the same heights that the constructor gives the children. The spacing of
    // 8 between the rows is written out in both places, so the two have to change together.
    constexpr int padding = 20;
    constexpr int tileSide = 40;
    constexpr qreal tileRadius = 12;
    constexpr int nameHeight = 24;
    constexpr int statusLineHeight = 32;
    constexpr int barHeight = 6;

    QString stateSymbol(TorrentState state)
    {
        switch (state) {
        case TorrentState::Downloading:
            return QStringLiteral("symbol_icloud_and_arrow_down");
        case TorrentState::Checking:
            return QStringLiteral("symbol_checkmark_seal");
        case TorrentState::Seeding:
            return QStringLiteral("symbol_arrow_up_to_line");
        case TorrentState::Paused:
            return QStringLiteral("symbol_pause_fill");
        case TorrentState::Completed:
            return QStringLiteral("symbol_checkmark");
        case TorrentState::Unknown:
            // Unknown leaves the switch and shares the question mark with any value outside the
            // enumerators.
            break;
        }
        return QStringLiteral("symbol_questionmark");
    }

    // A tinted image centred in its frame.
    class SymbolView : public QWidget {
    public:
        // The colour is kept as a source and called at each paint, not stored as a finished
        // colour. A view created with an empty source needs setColor() before it paints with a
        // name set.
        SymbolView(QSize frame, QSize symbolSize, Parts::ColorSource color, QWidget* parent = nullptr)
            : QWidget(parent)
            , symbolSize_(symbolSize)
            , color_(std::move(color))
        {
            setFixedSize(frame);
        }
        void setName(const QString& name)
        {
            if (name == name_)
                return;
            name_ = name;
            update();
        }
        void setColor(Parts::ColorSource color)
        {
            color_ = std::move(color);
            update();
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            // Without a name there is nothing to render, and returning here also keeps a still
            // empty colour source from being called.
            if (name_.isEmpty())
                return;
            QPainter painter(this);
            const QPixmap pixmap = ImageResource::render(name_, symbolSize_, color_(), devicePixelRatioF());
            const QSizeF size = QSizeF(symbolSize_);
            // The target is in logical pixels and the source is the whole pixmap, so a pixmap of
            // higher resolution still fills just symbolSize_. In the 40 px tile an 18 px symbol
            // starts at (40 - 18) / 2 = 11.
            painter.drawPixmap(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                pixmap, QRectF(pixmap.rect()));
        }

    private:
        QString name_;
        QSize symbolSize_;
        Parts::ColorSource color_;
    };

    // The state symbol on a "Background" rounded square; the summary draws
    // its shadow, which reaches past the square.
    class StateTile : public SymbolView {
    public:
        explicit StateTile(QWidget* parent)
            : SymbolView(QSize(tileSide, tileSide), QSize(18, 18), {}, parent)
        {
            setObjectName(QStringLiteral("summaryStateTile"));
        }

    protected:
        void paintEvent(QPaintEvent* event) override
        {
            {
                // The inner block ends this painter before SymbolView::paintEvent() opens its own,
                // as Qt allows only one active painter on a widget at a time.
                QPainter painter(this);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(assetColor(ColorResource::Background));
                painter.drawRoundedRect(QRectF(rect()), tileRadius, tileRadius);
            }
            SymbolView::paintEvent(event);
        }
    };

    // Draws the fraction as given; the limit to 0...1 was already applied by
    // taskSummaryProgressFraction().
    class ProgressBar : public QWidget {
    public:
        explicit ProgressBar(QWidget* parent)
            : QWidget(parent)
        {
            setObjectName(QStringLiteral("summaryProgressBar"));
            setFixedHeight(barHeight);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
        void setFraction(double fraction)
        {
            // Exact comparison is enough: it only saves a repaint when the same value arrives
            // again.
            if (fraction == fraction_)
                return;
            fraction_ = fraction;
            update();
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            Parts::paintCapsuleBar(painter, QRectF(rect()), assetColor(ColorResource::Gray10),
                assetColor(ColorResource::PaletteSystemBlue), fraction_);
        }

    private:
        double fraction_ = 0;
    };

    // A symbol in 18 x 18 and a text, both in 11 px "Gray-60".
    QWidget* makeChip(const QString& objectName, const QString& symbol, TorrentPlayerTextLabel*& text)
    {
        // Created without a parent; adding the chip to the status line's layout gives it one,
        // which then owns it. The label comes back through `text` so that apply() can change it
        // later.
        auto* chip = new QWidget;
        chip->setObjectName(objectName);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* icon = new SymbolView(QSize(18, 18), QSize(12, 12), Parts::asset(ColorResource::Gray60));
        icon->setName(symbol);
        row->addWidget(icon);
        text = new TorrentPlayerTextLabel(11, QFont::Normal, Parts::asset(ColorResource::Gray60), Qt::ElideNone);
        row->addWidget(text);
        return chip;
    }

} // namespace

TorrentTaskSummaryState taskSummaryState(const TorrentTaskViewState& task)
{
    TorrentTaskSummaryState state;
    if (task.isScheduled()) {
        state.symbolName = QStringLiteral("symbol_calendar");
        state.stateText = localizedText(QStringLiteral("Scheduled"));
        state.tint = ColorResource::SystemSchedule;
    } else {
        state.symbolName = stateSymbol(task.state);
        state.stateText = localizedTitle(task.state);
        state.tint = statusColorResource(task.state);
    }
    // Size, rate and progress come from the task's numbers for a scheduled task too; only symbol,
    // text and tint depend on the branch above.
    state.sizeText = formatByteCount(task.totalDownloaded) + QStringLiteral(" / ") + formatByteCount(task.totalSize);
    state.rateText = formatTransferRate(task.downloadRate);
    state.progress = taskSummaryProgressFraction(task.progress);
    return state;
}

double taskSummaryProgressFraction(double progress)
{
    // NaN needs the isfinite() test, since it compares false with both 0 and 1 and would be
    // returned as it is. Infinity also gives 0, not a full bar. So -0.2 gives 0, 0.35 stays 0.35
    // and 1.2 gives 1.
    if (!std::isfinite(progress) || progress <= 0)
        return 0;
    return progress > 1 ? 1 : progress;
}

TorrentPlaybackTaskSummary::TorrentPlaybackTaskSummary(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("playbackTaskSummary"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, 0);
    row->setSpacing(20);
    row->setAlignment(Qt::AlignTop);

    tile_ = new StateTile(this);
    // Keeps the 40 px tile level with the name at the top; the column beside it is taller, 24 + 8
    // + 32 + 8 + 6 = 78.
    row->addWidget(tile_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    row->addLayout(column, 1);

    name_ = new TorrentPlayerTextLabel(13, QFont::Medium, Parts::primaryText(), Qt::ElideMiddle);
    name_->setObjectName(QStringLiteral("summaryName"));
    name_->setFixedHeight(nameHeight);
    // Ignored lets the layout make the label narrower than its text, so a long name is elided in
    // the middle and does not widen the header.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(name_);

    auto* statusLine = new QWidget;
    statusLine->setObjectName(QStringLiteral("summaryStatusLine"));
    statusLine->setFixedHeight(statusLineHeight);
    auto* status = new QHBoxLayout(statusLine);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    // Has no colour yet, like the tile; apply() at the end of the constructor supplies both.
    stateText_ = new TorrentPlayerTextLabel(11, QFont::Medium, {}, Qt::ElideNone);
    stateText_->setObjectName(QStringLiteral("summaryStateText"));
    status->addWidget(stateText_);
    sizeChip_ = makeChip(QStringLiteral("summarySizeChip"), QStringLiteral("symbol_folder"), sizeText_);
    status->addWidget(sizeChip_);
    rateChip_ = makeChip(QStringLiteral("summaryRateChip"), QStringLiteral("symbol_arrow_down"), rateText_);
    status->addWidget(rateChip_);
    // Takes the spare width, so the state and the chips stay together on the left, also while the
    // rate chip is hidden.
    status->addStretch(1);
    column->addWidget(statusLine);

    progressBar_ = new ProgressBar(this);
    column->addWidget(progressBar_);

    // No task is set yet, so this shows a default TorrentTaskViewState. It also gives state_.tint
    // its first value, which has no initializer of its own.
    apply();
}

void TorrentPlaybackTaskSummary::setTask(const TorrentTaskViewState& task)
{
    task_ = task;
    apply();
}

QSize TorrentPlaybackTaskSummary::sizeHint() const
{
    // The height is 20 + 24 + 8 + 32 + 8 + 6 = 98, with padding counted once because the bottom
    // margin is 0. The width of 400 is only a preference.
    return { 400, padding + nameHeight + 8 + statusLineHeight + 8 + barHeight };
}

void TorrentPlaybackTaskSummary::apply()
{
    const TorrentTaskViewState task = task_.value_or(TorrentTaskViewState {});
    state_ = taskSummaryState(task);
    name_->setText(task.name);
    // The member is a plain QWidget because StateTile is local to this file. The cast, like the
    // one for progressBar_ below, holds only while the constructor creates exactly that type.
    auto* tile = static_cast<StateTile*>(tile_);
    tile->setName(state_.symbolName);
    tile->setColor(Parts::asset(state_.tint));
    stateText_->setText(state_.stateText);
    stateText_->setColor(Parts::asset(state_.tint));
    sizeText_->setText(state_.sizeText);
    // A hidden chip takes no room in the layout. Its label is emptied as well, so no old rate
    // stays in it.
    rateChip_->setVisible(state_.rateText.has_value());
    rateText_->setText(state_.rateText.value_or(QString()));
    static_cast<ProgressBar*>(progressBar_)->setFraction(state_.progress);
}

void TorrentPlaybackTaskSummary::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), assetColor(ColorResource::Background));
    QColor shadow = assetColor(ColorResource::Gray50);
    shadow.setAlphaF(0.18);
    // Drawn here because a child's painting is clipped to its own rectangle, which would cut the
    // shadow off. The tile is a direct child, so its geometry is already in this widget's
    // coordinates, and Qt paints it afterwards, on top of the shadow.
    drawSoftShadow(painter, QRectF(tile_->geometry()), tileRadius, shadow, 8, QPointF(0, 2));
}

void TorrentPlaybackTaskSummary::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The labels hold finished strings that do not follow the language by themselves, so they are
    // built again from the stored task.
    if (event->type() == QEvent::LanguageChange)
        apply();
}

} // namespace vx
