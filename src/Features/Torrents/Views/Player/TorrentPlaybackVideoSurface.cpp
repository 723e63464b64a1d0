/*
 * Stacks the two player views, the gradient bands, the controls and the status cards in one widget
 * and keeps them in step with the window model. A change of phase or file runs refresh(), which
 * picks the card, shows or hides the layers and lays them out again; playback, volume and range
 * changes run only refreshControls(). Input from the controls goes back to the model or to the
 * owner's Actions. Pointer events of the surface and its children pass through eventFilter() into
 * chrome_, whose visibilityChanged signal starts or skips the fade that setChromeOpacity() applies
 * to the bands and the controls.
 */
#include "Features/Torrents/Views/Player/TorrentPlaybackVideoSurface.h"

#include "Features/Torrents/Views/Player/TorrentAVPlayerView.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackControls.h"
#include "Features/Torrents/Views/Player/TorrentPlayerViewParts.h"
#include "Features/Torrents/Views/Player/VLCVideoView.h"
#include "Shared/Platform/Appearance/DesktopMotionPreference.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Indicators/ActivityIndicators.h"

#include <QApplication>
#include <QChildEvent>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHideEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vx {

namespace {

    using Phase = TorrentPlaybackWindowModel::Phase;

    constexpr int kFadeMilliseconds = 200;
    // The "ultra-thin material" behind cards over the video.
    const QColor kMaterial(0, 0, 0, 89);

    // Fills with the painter's current render hints, so the caller has to switch antialiasing on
    // to get smooth corners.
    void paintRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color)
    {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        painter.fillPath(path, color);
    }

    // A band of the chrome: a vertical gradient over the video and, for the
    // title band, the name of the file; it never takes the pointer.
    class ChromeBand final : public QWidget {
    public:
        enum class Edge { Top, Bottom };
        // Without a system background Qt does not fill the widget before painting, so the video
        // stays visible wherever the gradient is transparent.
        ChromeBand(Edge edge, QWidget* parent)
            : QWidget(parent)
            , edge_(edge)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
        }
        // The surface passes the title on every refresh, so an unchanged one returns early and
        // causes no repaint.
        void setTitle(const QString& title)
        {
            if (title_ == title)
                return;
            title_ = title;
            update();
        }
        const QString& title() const { return title_; }
        // The fade calls this for each of its steps; the value is applied while painting, so the
        // band needs no graphics effect.
        void setOpacity(qreal opacity)
        {
            opacity_ = opacity;
            update();
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            // When fully faded the band paints nothing, but it stays a visible widget with its
            // geometry, ready for the next fade in.
            if (opacity_ <= 0)
                return;
            QPainter painter(this);
            painter.setOpacity(opacity_);
            QLinearGradient gradient(0, 0, 0, height());
            // The dark end lies at the outer edge of the surface: at the top for the title band,
            // at the bottom for the control band.
            if (edge_ == Edge::Top) {
                gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.48f));
                gradient.setColorAt(1, Qt::transparent);
            } else {
                gradient.setColorAt(0, Qt::transparent);
                gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.58f));
            }
            painter.fillRect(rect(), gradient);
            if (title_.isEmpty())
                return;
            const QFont font = TorrentPlayerViewParts::font(13, QFont::Medium);
            painter.setFont(font);
            painter.setPen(Qt::white);
            // The text keeps the inset at the left, the top and the right: in a band 640 px wide
            // it starts 20 px down and has 600 px. A longer name loses its middle, so its
            // beginning and its extension stay readable.
            const QRect textRect = rect().adjusted(TorrentPlaybackVideoSurface::chromeInset,
                TorrentPlaybackVideoSurface::chromeInset, -TorrentPlaybackVideoSurface::chromeInset, 0);
            const QString elided = QFontMetrics(font).elidedText(title_, Qt::ElideMiddle, textRect.width());
            painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, elided);
        }

    private:
        Edge edge_;
        QString title_;
        qreal opacity_ = 1;
    };

    // A card drawn on the material: rounded, optionally over black.
    class Card final : public QWidget {
    public:
        // An underlay with alpha 0 means "none": the card is then drawn with the material alone.
        Card(qreal radius, QColor underlay, QWidget* parent)
            : QWidget(parent)
            , radius_(radius)
            , underlay_(underlay)
        {
            setAttribute(Qt::WA_NoSystemBackground);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The two layers add up. Black at 128 under the material's 89 covers about 68 % of the
            // video (1 - 127/255 × 166/255), while the material alone covers about 35 %.
            if (underlay_.alpha() > 0)
                paintRoundedRect(painter, rect(), radius_, underlay_);
            paintRoundedRect(painter, rect(), radius_, kMaterial);
        }

    private:
        qreal radius_;
        QColor underlay_;
    };

    // Makes a label without text. The text is set later by refresh() or retranslate(), which find
    // the label by its object name, so a name changed here has to change there too. The text is
    // white whatever the desktop's palette, because the cards are dark.
    QLabel* makeLabel(QWidget* parent, const QFont& font, const char* name)
    {
        auto* label = new QLabel(parent);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        return label;
    }

} // namespace

// Depends on nothing but the phase. The reason is read only for a failed phase, and the last
// return covers values outside the enumerators.
TorrentPlaybackVideoSurface::Overlay TorrentPlaybackVideoSurface::overlayFor(const Phase& phase)
{
    switch (phase.kind) {
    case Phase::Kind::Preparing:
        return Overlay::Preparing;
    case Phase::Kind::Buffering:
        return Overlay::Buffering;
    case Phase::Kind::Ready:
        return Overlay::None;
    case Phase::Kind::Failed:
        switch (phase.reason) {
        case TorrentPlaybackFailureReason::UnsupportedFormat:
            return Overlay::UnsupportedFormat;
        case TorrentPlaybackFailureReason::Unavailable:
            return Overlay::Unavailable;
        case TorrentPlaybackFailureReason::FileMissing:
            // The presenter tells the user with an alert.
            return Overlay::None;
        }
    }
    return Overlay::None;
}

// Members are initialised in the order the header declares them, not in the order of this list.
// controlsArea_ has to stay declared before controls_, which takes it as its parent.
TorrentPlaybackVideoSurface::TorrentPlaybackVideoSurface(
    TorrentPlaybackWindowModel& model, Actions actions, DesktopMotionPreference* motion, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , actions_(std::move(actions))
    , motion_(motion)
    , fade_(new QVariantAnimation(this))
    , avView_(new TorrentAVPlayerView(model, this))
    , vlcView_(new VLCVideoView(this))
    , titleBand_(new ChromeBand(ChromeBand::Edge::Top, this))
    , controlBand_(new ChromeBand(ChromeBand::Edge::Bottom, this))
    , controlsArea_(new QWidget(this))
    , controls_(new TorrentPlaybackControls(controlsArea_))
    , loadingCard_(new Card(12, Qt::transparent, this))
    , unsupportedCard_(new Card(24, QColor(0, 0, 0, 128), this))
    , unavailableView_(new QWidget(this))
{
    setObjectName(QStringLiteral("playerSurface"));
    // Promises Qt that each paint covers the whole widget, which paintEvent() keeps by filling it
    // with black; Qt can then skip erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // At this height the bands of 84 and 124 px still leave 56 px of video between them and do not
    // overlap.
    setMinimumHeight(264);
    titleBand_->setObjectName(QStringLiteral("playerTitleBand"));
    controlBand_->setObjectName(QStringLiteral("playerControlBand"));
    controlsArea_->setObjectName(QStringLiteral("playerControlsArea"));
    controlsArea_->setAttribute(Qt::WA_NoSystemBackground);
    auto* controlsLayout = new QVBoxLayout(controlsArea_);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->addWidget(controls_);
    // Play/pause and full screen are left to the owner, and an empty callback is ignored; volume
    // and seeking go straight to the model.
    controls_->setActions({
        [this] {
            if (actions_.togglePlayback)
                actions_.togglePlayback();
        },
        [this](double volume) { model_.setVolume(volume); },
        [this](double seconds) { model_.seek(seconds); },
        [this] {
            if (actions_.toggleFullScreen)
                actions_.toggleFullScreen();
        },
    });
    // The area needs the filter itself because its Enter and Leave events tell the chrome that the
    // pointer is over the controls. trackPointer() skips it when it walks the children.
    controlsArea_->installEventFilter(this);
    // The controls are a tree of widgets that paint themselves, so an effect on their common
    // parent fades them together. The area owns the effect, and setChromeOpacity() fetches it from
    // there.
    controlsArea_->setGraphicsEffect(new QGraphicsOpacityEffect(controlsArea_));

    // The loading card: a spinner and, while preparing, its text.
    loadingCard_->setObjectName(QStringLiteral("playerLoadingCard"));
    auto* loading = new QVBoxLayout(loadingCard_);
    loading->setContentsMargins(22, 16, 22, 16);
    loading->setAlignment(Qt::AlignCenter);
    auto* spinner = new VXLoadingIndicator(44, loadingCard_);
    loading->addWidget(spinner, 0, Qt::AlignHCenter);
    QFont callout = TorrentPlayerViewParts::font(12, QFont::Normal);
    // refresh() looks this label up by name and uses it without a null check.
    auto* loadingText = makeLabel(loadingCard_, callout, "playerLoadingText");
    loading->addWidget(loadingText, 0, Qt::AlignHCenter);

    // The unsupported-format card; the pointer reaches the controls through it.
    unsupportedCard_->setObjectName(QStringLiteral("playerUnsupportedCard"));
    unsupportedCard_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The size is fixed, so layoutChildren() only has to move this card, unlike the loading card,
    // whose size follows its content.
    unsupportedCard_->setFixedSize(182, 136);
    auto* unsupported = new QVBoxLayout(unsupportedCard_);
    unsupported->setContentsMargins(0, 0, 0, 0);
    unsupported->setSpacing(20);
    unsupported->setAlignment(Qt::AlignCenter);
    auto* unsupportedImage = new QLabel(unsupportedCard_);
    // The image is a black template: drawn white, like the text, on the dark card.
    unsupportedImage->setPixmap(ImageResource::render(
        QStringLiteral("player_unsupported_format"), QSize(40, 40), QColor(Qt::white), devicePixelRatioF()));
    unsupported->addWidget(unsupportedImage, 0, Qt::AlignHCenter);
    unsupported->addWidget(
        makeLabel(unsupportedCard_, TorrentPlayerViewParts::font(13, QFont::Medium), "playerUnsupportedText"), 0,
        Qt::AlignHCenter);

    // "Couldn’t play this video.": over the video and the title band, on the
    // window's background, with "Try Again" taking Return.
    unavailableView_->setObjectName(QStringLiteral("playerUnavailableView"));
    unavailableView_->setAutoFillBackground(true);
    auto* unavailable = new QVBoxLayout(unavailableView_);
    unavailable->setAlignment(Qt::AlignCenter);
    unavailable->setSpacing(12);
    auto* symbol = new QLabel(unavailableView_);
    symbol->setObjectName(QStringLiteral("playerUnavailableSymbol"));
    unavailable->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* unavailableText = new QLabel(unavailableView_);
    unavailableText->setObjectName(QStringLiteral("playerUnavailableText"));
    unavailableText->setTextFormat(Qt::PlainText);
    unavailableText->setFont(TorrentPlayerViewParts::font(17, QFont::DemiBold));
    unavailable->addWidget(unavailableText, 0, Qt::AlignHCenter);
    auto* tryAgain = new QPushButton(unavailableView_);
    tryAgain->setObjectName(QStringLiteral("playerTryAgainButton"));
    tryAgain->setDefault(true);
    unavailable->addWidget(tryAgain, 0, Qt::AlignHCenter);
    // The click is the single way to retry: the shortcuts below press the button too, so they run
    // the same check for an empty callback.
    connect(tryAgain, &QPushButton::clicked, this, [this] {
        if (actions_.retry)
            actions_.retry();
    });
    // Return is the key of the main block, Enter that of the keypad. The shortcuts work wherever
    // the focus is in the window, but belong to unavailableView_ and so stay inactive while it is
    // hidden.
    for (const int key : { int(Qt::Key_Return), int(Qt::Key_Enter) }) {
        auto* shortcut = new QShortcut(QKeySequence(key), unavailableView_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, tryAgain, &QPushButton::click);
    }

    fade_->setDuration(kFadeMilliseconds);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the animation goes through setChromeOpacity(), so chromeOpacity_ holds the
    // value on screen at any moment of the fade.
    connect(fade_, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setChromeOpacity(value.toReal()); });
    connect(&chrome_, &TorrentPlaybackChrome::visibilityChanged, this,
        &TorrentPlaybackVideoSurface::chromeVisibilityChanged);
    connect(
        &model_, &TorrentPlaybackWindowModel::fullScreenChanged, &chrome_, &TorrentPlaybackChrome::fullScreenChanged);

    // Both signals have the same signature, so their pointers share one type and can stand in one
    // list; a signal with other parameters needs its own connect.
    for (const auto signal :
        { &TorrentPlaybackWindowModel::phaseChanged, &TorrentPlaybackWindowModel::currentFileChanged })
        connect(&model_, signal, this, &TorrentPlaybackVideoSurface::refresh);
    // The task is published every second; of it the surface shows only
    // whether a buffering wait is the paused task's.
    connect(&model_, &TorrentPlaybackWindowModel::taskChanged, this, [this] {
        if (overlay_ == Overlay::Buffering)
            loadingCard_->setAccessibleName(bufferingText());
    });
    // These change nothing about the card, the visible layers or the layout, so they skip the full
    // refresh.
    for (const auto signal : { &TorrentPlaybackWindowModel::playbackChanged, &TorrentPlaybackWindowModel::volumeChanged,
             &TorrentPlaybackWindowModel::rangesChanged })
        connect(&model_, signal, this, &TorrentPlaybackVideoSurface::refreshControls);

    // The children made above exist by now, so one walk reaches them. It has to come after
    // controlsArea_ is set, because trackPointer() compares against it.
    trackPointer(this);
    retranslate();
    refresh();
}

// The body runs before the members and the child widgets are destroyed, so a visibility change
// that chrome_ might signal here still finds the bands and the controls alive.
TorrentPlaybackVideoSurface::~TorrentPlaybackVideoSurface()
{
    chrome_.surfaceRemoved();
}

// Of the failures only the unsupported format keeps the band. Otherwise a player of either kind
// must exist: while a video is being prepared and there is none yet, the band stays hidden.
bool TorrentPlaybackVideoSurface::showsControlBand() const
{
    const Phase& phase = model_.phase();
    if (phase.isFailed())
        return phase.reason == TorrentPlaybackFailureReason::UnsupportedFormat;
    return model_.player() || model_.vlcController();
}

// Without a task the general text is used, the same as for a task that is not paused.
QString TorrentPlaybackVideoSurface::bufferingText() const
{
    const auto& task = model_.task();
    if (task && task->state == TorrentState::Paused)
        return localizedText(QStringLiteral("Waiting for data. Resume the task to continue."));
    return localizedText(QStringLiteral("Buffering…"));
}

// Brings the whole surface in line with the model and can be called at any time, as it reads the
// state afresh and keeps nothing but overlay_. The layout comes last because the loading card's
// size depends on the text and spacing set before it.
void TorrentPlaybackVideoSurface::refresh()
{
    const Phase& phase = model_.phase();
    overlay_ = overlayFor(phase);
    // A failed phase hides both video views, even while the model still holds a player or a
    // controller.
    const bool playerShown = !phase.isFailed();
    avView_->setVisible(playerShown && model_.player());
    // The view asks a new controller for its native player once shown.
    vlcView_->setController(model_.vlcController());
    vlcView_->setVisible(playerShown && model_.vlcController());

    // The header knows the bands only as QWidget, since ChromeBand is local to this file. The cast
    // holds because the constructor puts a ChromeBand there.
    auto* title = static_cast<ChromeBand*>(titleBand_);
    title->setTitle(model_.currentFile() ? model_.currentFile()->displayName : QString());
    const bool controlBand = showsControlBand();
    controlBand_->setVisible(controlBand);
    controlsArea_->setVisible(controlBand);

    auto* loadingText = loadingCard_->findChild<QLabel*>(QStringLiteral("playerLoadingText"));
    // One card serves both waits. While preparing it shows its text and takes the pointer; while
    // buffering only the spinner remains, the pointer passes through, and the text lives on as the
    // accessible name.
    switch (overlay_) {
    case Overlay::Preparing:
        loadingText->setText(localizedText(QStringLiteral("Preparing video…")));
        loadingText->show();
        loadingCard_->layout()->setSpacing(12);
        loadingCard_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        loadingCard_->setAccessibleName(loadingText->text());
        break;
    case Overlay::Buffering:
        loadingText->hide();
        // The gap that separated the spinner from its text is dropped together with the text.
        loadingCard_->layout()->setSpacing(0);
        loadingCard_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        loadingCard_->setAccessibleName(bufferingText());
        break;
    default:
        break;
    }
    // overlay_ holds one value, so at most one of the three cards is visible.
    loadingCard_->setVisible(overlay_ == Overlay::Preparing || overlay_ == Overlay::Buffering);
    unsupportedCard_->setVisible(overlay_ == Overlay::UnsupportedFormat);
    unavailableView_->setVisible(overlay_ == Overlay::Unavailable);
    refreshControls();
    layoutChildren();
}

// Hands the controls the complete state each time instead of tracking what changed, so the order
// in which the model's signals arrive does not matter.
void TorrentPlaybackVideoSurface::refreshControls()
{
    const Phase& phase = model_.phase();
    controls_->setPosition(model_.playbackPosition());
    controls_->setDuration(model_.playbackDuration());
    controls_->setBufferedRanges(model_.bufferedRanges());
    controls_->setContainerPlayableRanges(model_.containerPlayableRanges());
    controls_->setApproximatePlayableRanges(model_.approximatePlayableRanges());
    controls_->setFileFullyDownloaded(model_.isCurrentFileFullyDownloaded());
    controls_->setVolume(model_.playbackVolume());
    // After a failure the controls show the paused state whatever the model reports, and playback
    // interaction is switched off.
    controls_->setPaused(phase.isFailed() || model_.isPlaybackPaused());
    controls_->setAllowsPlaybackInteraction(!phase.isFailed());
    controls_->setAllowsSeeking(model_.canSeek());
}

// Sets the texts that do not depend on the phase, then lets refresh() set those that do. It needs
// the labels the constructor named, so it must not run before they exist.
void TorrentPlaybackVideoSurface::retranslate()
{
    unsupportedCard_->findChild<QLabel*>(QStringLiteral("playerUnsupportedText"))
        ->setText(localizedText(QStringLiteral("Unsupported format.")));
    unsupportedCard_->setAccessibleName(localizedText(QStringLiteral("Unsupported format.")));
    auto* unavailableText = unavailableView_->findChild<QLabel*>(QStringLiteral("playerUnavailableText"));
    unavailableText->setText(localizedText(QStringLiteral("Couldn’t play this video.")));
    unavailableView_->findChild<QPushButton*>(QStringLiteral("playerTryAgainButton"))
        ->setText(localizedText(QStringLiteral("Try Again")));
    auto* symbol = unavailableView_->findChild<QLabel*>(QStringLiteral("playerUnavailableSymbol"));
    // The pixmap has its colour baked in, so it is rendered again here to follow a change of the
    // palette.
    symbol->setPixmap(ImageResource::render(QStringLiteral("symbol_exclamationmark_triangle"), QSize(36, 36),
        palette().color(QPalette::WindowText), devicePixelRatioF()));
    refresh();
}

// The layers overlap, so they are placed by hand rather than by a layout. It runs after a resize
// and at the end of each refresh.
void TorrentPlaybackVideoSurface::layoutChildren()
{
    const QRect area = rect();
    avView_->setGeometry(area);
    vlcView_->setGeometry(area);
    titleBand_->setGeometry(0, 0, width(), titleBandHeight);
    // In a surface 800 × 600 the band starts at y = 476. Controls 40 px high would lie at y = 540
    // and be 760 px wide, 20 px from the left, right and bottom edges.
    controlBand_->setGeometry(0, height() - controlBandHeight, width(), controlBandHeight);
    const int controlsHeight = controlsArea_->sizeHint().height();
    controlsArea_->setGeometry(
        chromeInset, height() - chromeInset - controlsHeight, width() - 2 * chromeInset, controlsHeight);
    // The card has to shrink or grow to its present content before it is centred, or it would be
    // centred by its old size.
    loadingCard_->adjustSize();
    loadingCard_->move(area.center() - loadingCard_->rect().center());
    unsupportedCard_->move(area.center() - unsupportedCard_->rect().center());
    unavailableView_->setGeometry(area);
    // Back to front: video, bands, controls, the status card.
    titleBand_->raise();
    controlBand_->raise();
    controlsArea_->raise();
    loadingCard_->raise();
    unsupportedCard_->raise();
    unavailableView_->raise();
}

// The bands take the value as they paint, the controls through their effect. It is also
// remembered, so that a fade starting midway can begin from what is on screen.
void TorrentPlaybackVideoSurface::setChromeOpacity(qreal opacity)
{
    chromeOpacity_ = opacity;
    static_cast<ChromeBand*>(titleBand_)->setOpacity(opacity);
    static_cast<ChromeBand*>(controlBand_)->setOpacity(opacity);
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(controlsArea_->graphicsEffect()))
        effect->setOpacity(opacity);
}

void TorrentPlaybackVideoSurface::chromeVisibilityChanged(bool visible)
{
    // Hidden controls let the pointer through to the video.
    controlsArea_->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    // The pointer setting above switches at once, while the opacity may take the whole fade to
    // arrive: controls that are fading out no longer take clicks.
    const qreal target = visible ? 1.0 : 0.0;
    fade_->stop();
    // With nobody to see it, or with reduced motion, the target is set directly. Without a motion
    // preference, or once that object is deleted, the chrome fades.
    if ((motion_ && motion_->reduceMotion()) || !isVisible()) {
        setChromeOpacity(target);
        return;
    }
    // Starting from the current opacity avoids a jump: if a fade out is interrupted at 0.4, the
    // new one runs from 0.4 to 1, again over the full 200 ms.
    fade_->setStartValue(chromeOpacity_);
    fade_->setEndValue(target);
    fade_->start();
}

// Without mouse tracking Qt reports moves only while a button is held, and the chrome would miss a
// pointer that just passes over. Repeated calls do no harm, since Qt keeps a filter once per
// object even when it is installed again.
void TorrentPlaybackVideoSurface::trackPointer(QWidget* widget)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    // findChildren() goes through all levels, so the widgets inside controlsArea_ are tracked
    // although the area itself is left out.
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (child != controlsArea_) {
            child->setMouseTracking(true);
            child->installEventFilter(this);
        }
}

// Only observes: the base class's result is returned, so the events still reach the widgets they
// were sent to.
bool TorrentPlaybackVideoSurface::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        chrome_.pointerMoved();
        break;
    // Enter and Leave also arrive from other tracked widgets; only those of the controls area
    // itself count.
    case QEvent::Enter:
        if (watched == controlsArea_)
            chrome_.pointerEnteredControls();
        break;
    case QEvent::Leave:
        if (watched == controlsArea_)
            chrome_.pointerLeftControls();
        break;
    // A new child gets the filter as well, so widgets it later adds are reported here in turn.
    // Objects that are no widgets, such as layouts, fail the cast and are ignored.
    case QEvent::ChildAdded:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            trackPointer(child);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Child events already arrive while the constructor is making the children, when controlsArea_ may
// not be set yet. wasShown_ is false then, which keeps trackPointer() from reading it.
void TorrentPlaybackVideoSurface::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    if (event->added() && wasShown_)
        if (auto* child = qobject_cast<QWidget*>(event->child()))
            trackPointer(child);
}

// Covers every pixel, as WA_OpaquePaintEvent demands; the black shows wherever no visible child
// paints over it.
void TorrentPlaybackVideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void TorrentPlaybackVideoSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void TorrentPlaybackVideoSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on the first show and again after each hide by the program. The walk picks up children
    // that childEvent() passed over while wasShown_ was false.
    if (!wasShown_) {
        wasShown_ = true;
        trackPointer(this);
        chrome_.fullScreenChanged();
    }
}

void TorrentPlaybackVideoSurface::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for instance when the window is minimised.
    // The chrome is then left as it is, and the matching show does not start it again because
    // wasShown_ stays true.
    if (!event->spontaneous()) {
        chrome_.surfaceRemoved();
        wasShown_ = false;
    }
}

// Qt sends no Leave to a parent when the pointer moves onto one of its children, so this means
// that the pointer has left the surface as a whole.
void TorrentPlaybackVideoSurface::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    chrome_.pointerLeftSurface();
}

void TorrentPlaybackVideoSurface::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new palette needs the same work as a new language, because the warning symbol is rendered
    // in the palette's text colour.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

} // namespace vx
