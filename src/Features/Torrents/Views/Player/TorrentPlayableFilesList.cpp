/*
 * Lists a torrent's playable files as clickable rows and keeps them in step with the playback
 * model. playableFileRowState() works out everything a row shows from the model's values, and
 * setContent() passes that state to the row's child widgets. The list rebuilds its rows when the
 * sequence of file paths changes and otherwise only refreshes them. Rows report clicks and hover,
 * while the list decides what these mean: it holds the one hovered path and calls the action that
 * fits the clicked row.
 */
#include "Features/Torrents/Views/Player/TorrentPlayableFilesList.h"

#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Features/Torrents/Views/Player/TorrentPlayerViewParts.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Indicators/ActivityIndicators.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace vx {

namespace {

    namespace Parts = TorrentPlayerViewParts;
    using PhaseKind = TorrentPlaybackWindowModel::Phase::Kind;

    constexpr int rowHeight = 54;
    constexpr int thumbnailSide = 44;
    constexpr qreal thumbnailRadius = 8;
    constexpr int chipSide = 24;
    constexpr qreal chipRadius = 6;
    constexpr int barWidth = 80;
    constexpr int barHeight = 4;

    // Children only show; the row takes every click and hover.
    template <typename Widget> Widget* passive(Widget* widget)
    {
        // Mouse events pass through to the parent, so moving over a child doesn't take the hover
        // away from the row.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        return widget;
    }

    // Wraps a layout in a widget that owns it, with side margins only. The content's own margins
    // are overwritten, so they needn't be set before.
    QWidget* padded(QLayout* content, int horizontal)
    {
        auto* box = passive(new QWidget);
        content->setContentsMargins(horizontal, 0, horizontal, 0);
        box->setLayout(content);
        return box;
    }

    // A tinted image fitted into `symbolSize`, centred in its frame.
    class FittedImage : public QWidget {
    public:
        // `frame` is the room taken in the layout and `symbolSize` the size drawn: an 11 px symbol
        // in an 18 px frame sits 3.5 px in from each side.
        FittedImage(const QString& name, QSize frame, QSize symbolSize, ColorResource tint)
            : name_(name)
            , symbolSize_(symbolSize)
            , tint_(tint)
        {
            setFixedSize(frame);
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            const QPixmap pixmap = ImageResource::render(name_, symbolSize_, assetColor(tint_), devicePixelRatioF());
            const QSizeF size(symbolSize_);
            // The target is in logical pixels and the source is the whole pixmap, so one rendered
            // for a high pixel ratio is drawn sharp at its logical size.
            painter.drawPixmap(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                pixmap, QRectF(pixmap.rect()));
        }

    private:
        QString name_;
        QSize symbolSize_;
        ColorResource tint_;
    };

    // An image drawn at `size` (logical pixels) with its centre at `centre`.
    void drawImage(
        QPainter& painter, const QString& name, QSizeF size, QPointF centre, std::optional<QColor> tint, qreal ratio)
    {
        // Rendered at whole pixels, rounded up, then drawn into the exact size: a width of 7.5 is
        // rendered at 8 and scaled down slightly, never up.
        const QSize pixels(qCeil(size.width()), qCeil(size.height()));
        const QPixmap pixmap = ImageResource::render(name, pixels, tint, ratio);
        painter.drawPixmap(
            QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), pixmap, QRectF(pixmap.rect()));
    }

} // namespace

// Depends on its arguments and the current language alone, so the same input gives an equal state
// and setContent() can skip the row.
TorrentPlayableFileRowState playableFileRowState(const TorrentPlaybackFile& file,
    const std::optional<TorrentPlaybackFile>& currentFile, const TorrentPlaybackWindowModel::Phase& phase,
    bool isPlaybackPaused, std::optional<double> duration, std::optional<qint64> downloadRate)
{
    TorrentPlayableFileRowState state;
    // Files are matched by relative path, not by the whole value, because byte counts keep
    // changing while a file downloads.
    state.isCurrent = currentFile && currentFile->relativePath == file.relativePath;
    state.isPlaying = state.isCurrent && phase.kind == PhaseKind::Ready && !isPlaybackPaused;
    // The word follows the paused flag, not the phase: a current file that is still buffering and
    // not paused already offers "Pause video".
    state.actionWord = state.isCurrent && !isPlaybackPaused ? localizedText(QStringLiteral("Pause video"))
                                                            : localizedText(QStringLiteral("Play video"));
    state.sizeText = file.size < 1 ? QStringLiteral("-") : formatByteCount(file.size);
    state.durationText = playbackDurationText(duration);
    state.rateText = downloadRate ? formatTransferRate(*downloadRate) : std::nullopt;
    // An unknown or zero size gives 0 instead of a division by zero. 30 of 120 bytes give 0.25,
    // and the clamp holds a count above the size at 1.0.
    state.downloadFraction
        = file.size < 1 ? 0.0 : std::clamp(double(file.downloadedBytes) / double(file.size), 0.0, 1.0);

    // The current file takes clicks only while a player exists to play or pause.
    const bool currentWithoutPlayer
        = state.isCurrent && (phase.kind == PhaseKind::Preparing || phase.kind == PhaseKind::Failed);
    // A file that isn't available locally can't be clicked whatever the phase. Other available
    // files stay enabled while the current one prepares or has failed, so the user can switch
    // away.
    state.isEnabled = file.isLocallyAvailable && !currentWithoutPlayer;

    // The order matters: loading and failure come before the paused flag, which decides only in
    // the remaining phases. A file that isn't current shows the play sign, whatever the player
    // does.
    if (!state.isCurrent)
        state.glyph = TorrentPlayableFileGlyph::Play;
    else if (phase.kind == PhaseKind::Preparing || phase.kind == PhaseKind::Buffering)
        state.glyph = TorrentPlayableFileGlyph::Loading;
    else if (phase.kind == PhaseKind::Failed)
        state.glyph = TorrentPlayableFileGlyph::Failure;
    else
        state.glyph = isPlaybackPaused ? TorrentPlayableFileGlyph::Play : TorrentPlayableFileGlyph::Pause;

    // The missing-file prefix is the same in every language.
    state.label = file.isLocallyAvailable ? QString(state.actionWord + QStringLiteral(": ") + file.displayName)
                                          : QString(QStringLiteral("File missing: ") + file.displayName);
    QStringList values { state.sizeText, state.durationText };
    // The rate is left out when there is none, so the spoken value has two or three parts.
    if (state.rateText)
        values.append(*state.rateText);
    state.accessibilityValue = values.join(QStringLiteral(", "));
    return state;
}

// --- row parts -------------------------------------------------------------------------------

// The file's picture (or the placeholder) filling a rounded square, a dark
// strip along its bottom and the state chip in its middle.
class TorrentPlayableFileRow::Thumbnail : public QWidget {
public:
    Thumbnail()
    {
        setObjectName(QStringLiteral("fileThumbnail"));
        setFixedSize(thumbnailSide, thumbnailSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child widget is painted after its parent, so the indicator appears on top of the chip
        // drawn in paintEvent().
        loading_ = passive(new VXLoadingIndicator(16, this));
        loading_->setObjectName(QStringLiteral("fileLoadingIndicator"));
        loading_->move((thumbnailSide - 16) / 2, (thumbnailSide - 16) / 2);
        loading_->hide();
    }

    void setImage(const QImage& image)
    {
        // Compares identity, not pixels: copies of one QImage share their cache key, so passing
        // the same thumbnail on every refresh costs no repaint. Null images all have the key 0 and
        // count as equal.
        if (image.cacheKey() == image_.cacheKey())
            return;
        image_ = image;
        update();
    }

    void setGlyph(TorrentPlayableFileGlyph glyph)
    {
        // Set before the early return, so the indicator's visibility is right even when the glyph
        // hasn't changed.
        loading_->setVisible(glyph == TorrentPlayableFileGlyph::Loading);
        if (glyph == glyph_)
            return;
        glyph_ = glyph;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF square(rect());
        QPainterPath clip;
        clip.addRoundedRect(square, thumbnailRadius, thumbnailRadius);
        // The clip rounds the corners of the picture and of the strip below alike, so both must be
        // drawn after it.
        painter.setClipPath(clip);

        paintPicture(painter, square);
        // Covers the bottom 3 px, from 41 to 44, in black at 40 percent (102 of 255).
        painter.fillRect(QRectF(0, square.height() - 3, square.width(), 3), QColor(0, 0, 0, 102));

        // The chip starts at (44 - 24) / 2 = 10 on both axes.
        const QRectF chip((square.width() - chipSide) / 2, (square.height() - chipSide) / 2, chipSide, chipSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 128));
        painter.drawRoundedRect(chip, chipRadius, chipRadius);

        const QColor white = assetColor(ColorResource::White100);
        const qreal ratio = devicePixelRatioF();
        switch (glyph_) {
        case TorrentPlayableFileGlyph::Play:
            drawImage(painter, QStringLiteral("player_control_play"), QSizeF(8, 10), chip.center() + QPointF(0.5, 0),
                white, ratio);
            break;
        case TorrentPlayableFileGlyph::Pause:
            drawImage(painter, QStringLiteral("playback_file_pause"), QSizeF(8, 10), chip.center(), white, ratio);
            break;
        case TorrentPlayableFileGlyph::Failure:
            drawImage(painter, QStringLiteral("symbol_exclamationmark"), QSizeF(13, 13), chip.center(), white, ratio);
            break;
        case TorrentPlayableFileGlyph::Loading:
            break; // the indicator child
        }
    }

private:
    // Aspect fill: the picture covers the square and is cut at its sides.
    void paintPicture(QPainter& painter, const QRectF& square) const
    {
        const QImage picture = image_.isNull() ? placeholder() : image_;
        // Also keeps the scale below from dividing by the zero size of a null image.
        if (picture.isNull())
            return;
        const QSizeF source = QSizeF(picture.size()) / picture.devicePixelRatio();
        // The larger ratio wins, so no side stays uncovered. A 160 x 90 picture gets max(0.275,
        // 0.489) and is drawn about 78 x 44, losing some 17 px at the left and at the right.
        const qreal scale = std::max(square.width() / source.width(), square.height() / source.height());
        const QSizeF filled = source * scale;
        const QRectF target(square.center() - QPointF(filled.width() / 2, filled.height() / 2), filled);
        painter.drawImage(target, picture);
    }

    // The placeholder at the square's height in its own proportions, made once
    // per pixel ratio.
    QImage placeholder() const
    {
        const qreal ratio = devicePixelRatioF();
        // Made again when the pixel ratio changes, as when the window moves to another screen.
        if (placeholder_.isNull() || placeholder_.devicePixelRatio() != ratio) {
            const QString name = QStringLiteral("video_thumbnail_placeholder");
            const QSize natural = QSvgRenderer(ImageResource::resourcePath(name)).defaultSize();
            // A drawing that can't be loaded has no size; stopping here avoids a division by its
            // height and leaves the square without a picture.
            if (natural.isEmpty())
                return {};
            // Multiplied before dividing, in floating point, to keep the proportions: a drawing of
            // 88 x 66 gives 58.67, rounded up to 59.
            const int width = qCeil(qreal(natural.width()) * thumbnailSide / natural.height());
            placeholder_ = ImageResource::render(name, QSize(width, thumbnailSide), std::nullopt, ratio).toImage();
        }
        return placeholder_;
    }

    QImage image_;
    // Mutable because it is filled on first use from the const painting path.
    mutable QImage placeholder_;
    TorrentPlayableFileGlyph glyph_ = TorrentPlayableFileGlyph::Play;
    VXLoadingIndicator* loading_;
};

// The file's downloaded share: a capsule 80 x 4 in "Gray-40" on the current
// row and "Gray-10" on the others, filled from the left in the system blue.
class TorrentPlayableFileRow::DownloadBar : public QWidget {
public:
    DownloadBar()
    {
        setObjectName(QStringLiteral("fileDownloadBar"));
        setFixedSize(barWidth, barHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void set(double fraction, bool current)
    {
        // Every model signal leads here through a refresh, so unchanged values must not cause a
        // repaint.
        if (fraction == fraction_ && current == current_)
            return;
        fraction_ = fraction;
        current_ = current;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Parts::paintCapsuleBar(painter, QRectF(rect()),
            assetColor(current_ ? ColorResource::Gray40 : ColorResource::Gray10),
            assetColor(ColorResource::PaletteSystemBlue), fraction_);
    }

private:
    double fraction_ = 0;
    bool current_ = false;
};

// --- row -------------------------------------------------------------------------------------

TorrentPlayableFileRow::TorrentPlayableFileRow(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("playableFileRow"));
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reachable with Tab, while a mouse click doesn't move the focus to the row.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    thumbnail_ = new Thumbnail;
    row->addWidget(thumbnail_, 0, Qt::AlignVCenter);

    // Name over size, and the slot of the playing indicator.
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    // This stretch and the one after the size label hold the two lines together at the middle of
    // the row.
    texts->addStretch(1);
    name_ = passive(new TorrentPlayerTextLabel(13, QFont::Medium, Parts::primaryText(), Qt::ElideMiddle));
    name_->setObjectName(QStringLiteral("fileName"));
    // The width hint is ignored, so a long name is shortened instead of widening the row. Eliding
    // in the middle keeps the file's extension in view.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(name_);
    size_ = passive(new TorrentPlayerTextLabel(11, QFont::Normal, Parts::asset(ColorResource::Gray60)));
    size_->setObjectName(QStringLiteral("fileSize"));
    size_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(size_);
    texts->addStretch(1);
    auto* slot = passive(new QWidget);
    slot->setObjectName(QStringLiteral("filePlayingSlot"));
    // The slot keeps its 24 px while the indicator is hidden, so the text doesn't shift when
    // playback starts or stops.
    slot->setFixedSize(24, 24);
    playingIndicator_ = passive(new VXPlayingIndicator(15, slot));
    playingIndicator_->setObjectName(QStringLiteral("filePlayingIndicator"));
    playingIndicator_->move((24 - 15) / 2, (24 - 15) / 2);
    playingIndicator_->hide();
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(16);
    nameRow->addLayout(texts, 1);
    nameRow->addWidget(slot, 0, Qt::AlignVCenter);
    auto* nameColumn = padded(nameRow, 16);
    nameColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The only column with a stretch factor, so spare width goes to the name.
    row->addWidget(nameColumn, 1);

    duration_ = passive(new TorrentPlayerTextLabel(11, QFont::Normal, Parts::primaryText(), Qt::ElideNone));
    duration_->setObjectName(QStringLiteral("fileDuration"));
    duration_->setAlignment(Qt::AlignCenter);
    // A fixed width keeps the durations of all rows in one column, whatever their text.
    duration_->setFixedWidth(81);
    row->addWidget(duration_);

    // The rate (when there is one) and the download bar, from the left.
    auto* rateRow = new QHBoxLayout;
    rateRow->setContentsMargins(0, 0, 0, 0);
    rateRow->setSpacing(4);
    rateRow->addWidget(
        new FittedImage(QStringLiteral("download_icon"), QSize(18, 18), QSize(11, 11), ColorResource::Gray60));
    rate_ = passive(new TorrentPlayerTextLabel(11, QFont::Normal, Parts::asset(ColorResource::Gray60), Qt::ElideNone));
    rate_->setObjectName(QStringLiteral("fileRate"));
    rateRow->addWidget(rate_);
    rateLabel_ = passive(new QWidget);
    rateLabel_->setObjectName(QStringLiteral("fileRateLabel"));
    rateLabel_->setLayout(rateRow);
    rateLabel_->hide();
    bar_ = new DownloadBar;
    auto* transferRow = new QHBoxLayout;
    transferRow->setSpacing(10);
    transferRow->addWidget(rateLabel_);
    transferRow->addWidget(bar_, 0, Qt::AlignVCenter);
    transferRow->addStretch(1);
    auto* transfer = padded(transferRow, 16);
    transfer->setObjectName(QStringLiteral("fileTransferColumn"));
    // Keeps the column's width steady when a rate comes or goes. The margins, icon, gaps and bar
    // take 32 + 18 + 4 + 10 + 80 = 144, so a rate text of up to 52 px fits before the column has
    // to grow.
    transfer->setMinimumWidth(196);
    row->addWidget(transfer);

    // Unknown duration until told.
    setContent({}, playableFileRowState({}, std::nullopt, {}, false, std::nullopt, std::nullopt), {});
}

void TorrentPlayableFileRow::setContent(
    const TorrentPlaybackFile& file, const TorrentPlayableFileRowState& state, const QImage& thumbnail)
{
    // Handed on before the early return, because the thumbnail belongs to neither the file nor the
    // state compared there and may arrive on its own.
    thumbnail_->setImage(thumbnail);
    // Refreshes come with each playback and metadata signal; an unchanged row skips the text,
    // layout and accessibility updates.
    if (file == file_ && state == state_)
        return;
    file_ = file;
    state_ = state;
    name_->setText(file.displayName);
    size_->setText(state.sizeText);
    duration_->setText(state.durationText);
    rate_->setText(state.rateText.value_or(QString()));
    // Hiding the whole label takes the icon along with the text and lets the bar move to the left.
    rateLabel_->setVisible(state.rateText.has_value());
    bar_->set(state.downloadFraction, state.isCurrent);
    thumbnail_->setGlyph(state.glyph);
    playingIndicator_->setVisible(state.isPlaying);
    setEnabled(state.isEnabled);
    // The label carries the file's name as the torrent wrote it.
    setToolTip(plainToolTip(state.label));
    setAccessibleName(state.label);
    setAccessibleDescription(state.accessibilityValue);
}

// Called by the list, not by the row's own enter and leave events, so the highlight follows the
// single path that the list holds.
void TorrentPlayableFileRow::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    update();
}

QSize TorrentPlayableFileRow::sizeHint() const
{
    return { QAbstractButton::sizeHint().width(), rowHeight };
}

void TorrentPlayableFileRow::paintEvent(QPaintEvent*)
{
    // Only the hover background is painted here; everything else in the row is drawn by its child
    // widgets.
    if (!hovered_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), assetColor(ColorResource::Gray10));
}

void TorrentPlayableFileRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Only reports the change; the highlight comes back through setHovered().
    Q_EMIT hoverChanged(true);
}

void TorrentPlayableFileRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    Q_EMIT hoverChanged(false);
}

// --- list ------------------------------------------------------------------------------------

namespace {

    class Rule : public QWidget {
    public:
        Rule()
        {
            setObjectName(QStringLiteral("playableFilesRule"));
            setFixedHeight(1);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), assetColor(ColorResource::Gray20)); }
    };

    // Keeps the order of the files, so comparing two of these lists detects a reordering as well
    // as an added or removed file.
    QStringList paths(const TorrentPlaybackFiles& files)
    {
        QStringList result;
        result.reserve(files.size());
        for (const TorrentPlaybackFile& file : files)
            result.append(file.relativePath);
        return result;
    }

} // namespace

TorrentPlayableFilesList::TorrentPlayableFilesList(TorrentPlaybackWindowModel* model, Actions actions, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("playableFilesList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    header_ = new TorrentPlayerTextLabel(13, QFont::Medium, Parts::primaryText(), Qt::ElideRight);
    header_->setObjectName(QStringLiteral("playableFilesHeader"));
    header_->setText(localizedText(QStringLiteral("Playable files")));
    column->addWidget(header_);
    column->addWidget(new Rule);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(14);
    column->addLayout(rowsLayout_);
    // Takes up the space left below, so a few rows stay together at the top.
    column->addStretch(1);

    // Without a model the list shows its header and rule and no rows.
    if (model_) {
        connect(model_, &TorrentPlaybackWindowModel::filesChanged, this, &TorrentPlayableFilesList::handleFilesChanged);
        // These signals share one signature, so a single loop can connect them. Each changes only
        // what the rows show, not which rows exist.
        for (auto signal : { &TorrentPlaybackWindowModel::currentFileChanged, &TorrentPlaybackWindowModel::phaseChanged,
                 &TorrentPlaybackWindowModel::playbackChanged, &TorrentPlaybackWindowModel::fileMetadataChanged })
            connect(model_, signal, this, &TorrentPlayableFilesList::refreshRows);
    }
    // Shows the files the model already has; the signals above report later changes only.
    rebuildRows();
}

// Rows are kept when the paths match in order. Going from a, b to a, b with new byte counts only
// refreshes, while going to b, a rebuilds.
void TorrentPlayableFilesList::handleFilesChanged()
{
    QStringList shown;
    for (const TorrentPlayableFileRow* row : std::as_const(rows_))
        shown.append(row->file().relativePath);
    if (!model_ || shown != paths(model_->files()))
        rebuildRows();
    else
        refreshRows();
}

void TorrentPlayableFilesList::rebuildRows()
{
    // A row may be the sender of the click that changed the files: it goes
    // once that click is over.
    for (TorrentPlayableFileRow* row : std::as_const(rows_)) {
        rowsLayout_->removeWidget(row);
        row->hide();
        // The old row lives until control returns to the event loop; cut off here, it can no
        // longer report a click or hover to the list.
        row->disconnect(this);
        row->deleteLater();
    }
    rows_.clear();
    const TorrentPlaybackFiles files = model_ ? model_->files() : TorrentPlaybackFiles {};
    for (qsizetype index = 0; index < files.size(); ++index) {
        auto* row = new TorrentPlayableFileRow(this);
        // The lambda asks the row for its file at the click, so it acts on the content the row has
        // then, not on what it had when connected.
        connect(row, &QAbstractButton::clicked, this, [this, row] { activate(row); });
        connect(row, &TorrentPlayableFileRow::hoverChanged, this, [this, row](bool hovered) {
            // A leave clears the hover only if it still belongs to this row's file; another row
            // may have taken it over first.
            if (hovered)
                setHoveredFileID(row->file().relativePath);
            else if (hoveredFileID_ == row->file().relativePath)
                setHoveredFileID(std::nullopt);
        });
        rowsLayout_->addWidget(row);
        rows_.append(row);
    }
    // A hovered file that is no longer listed is forgotten, so its path can't linger.
    if (hoveredFileID_ && !paths(files).contains(*hoveredFileID_))
        hoveredFileID_.reset();
    setHoveredFileID(hoveredFileID_);
    // New rows are blank until this gives them their file and state.
    refreshRows();
}

void TorrentPlayableFilesList::refreshRows()
{
    if (!model_)
        return;
    const TorrentPlaybackFiles& files = model_->files();
    // Row and file are paired by position. Both bounds are checked, because another signal may
    // arrive while the model's list and the rows differ in length.
    for (qsizetype index = 0; index < rows_.size() && index < files.size(); ++index) {
        const TorrentPlaybackFile& file = files[index];
        const QString& path = file.relativePath;
        // A lookup that can miss, so an unknown duration or rate becomes nullopt and isn't
        // mistaken for a real 0.
        const auto duration = model_->fileDurations().constFind(path);
        const auto rate = model_->fileDownloadRates().constFind(path);
        const TorrentPlayableFileRowState state
            = playableFileRowState(file, model_->currentFile(), model_->phase(), model_->isPlaybackPaused(),
                duration != model_->fileDurations().cend() ? std::optional<double>(*duration) : std::nullopt,
                rate != model_->fileDownloadRates().cend() ? std::optional<qint64>(*rate) : std::nullopt);
        // A file without a thumbnail yields a null image, for which the row paints the
        // placeholder.
        rows_[index]->setContent(file, state, model_->fileThumbnails().value(path));
    }
}

// A click on the current file pauses or resumes it, and on another it asks for that file. Which
// one applies is read from the state the row shows, so the action matches what the user saw. An
// action that isn't set makes the click do nothing.
void TorrentPlayableFilesList::activate(TorrentPlayableFileRow* row)
{
    if (row->state().isCurrent) {
        if (actions_.togglePlayback)
            actions_.togglePlayback();
    } else if (actions_.selectFile) {
        actions_.selectFile(row->file());
    }
}

// Goes through all rows, so the old highlight is cleared in the same pass that sets the new one;
// nullopt clears them all.
void TorrentPlayableFilesList::setHoveredFileID(const std::optional<QString>& fileID)
{
    hoveredFileID_ = fileID;
    for (TorrentPlayableFileRow* row : std::as_const(rows_))
        row->setHovered(fileID && *fileID == row->file().relativePath);
}

void TorrentPlayableFilesList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        header_->setText(localizedText(QStringLiteral("Playable files")));
        // The translated words are part of the row state, so working it out again yields a
        // different state and setContent() updates the rows.
        refreshRows();
    }
}

} // namespace vx
