/*
 * Lays out the player window: the video surface takes the height left over, and under it sits a
 * fixed-height summary or a scroll area holding a second summary above a shadowed card with the
 * file list. Both lower parts are built once in the constructor and stay alive; refresh() only
 * shows or hides them and hands them the task. It runs once at construction and again on the
 * model's full screen, files and task signals, so the model is the one source of what shows. User
 * actions travel the other way, through the callbacks passed to the surface and the list.
 */
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowRootView.h"

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Features/Torrents/Views/Player/TorrentPlayableFilesList.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackTaskSummary.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowPresenter.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vx {

namespace {

    // The rounded card the file list sits on, with its soft shadow below.
    // The room the card's shadow takes around it (12 blur, 4 down).
    constexpr QMargins kShadowMargins(8, 4, 8, 12);

    // The layout margins and paintEvent() both take kShadowMargins off the widget's rect, so the
    // content stays 16 inside the painted face. Change them together, or the list drifts off its
    // card.
    class ListCard final : public QWidget {
    public:
        explicit ListCard(QWidget* content)
        {
            setObjectName(QStringLiteral("playerFileListCard"));
            auto* padding = new QVBoxLayout(this);
            // Adds up to 24 left and right, 20 above and 28 below the content.
            padding->setContentsMargins(QMargins(16, 16, 16, 16) + kShadowMargins);
            padding->addWidget(content);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The shadow: "Gray-50" at 20 %, blurred 12, 4 down, drawn as a
            // few widening rounded outlines under the card.
            const QRectF face = QRectF(rect()).marginsRemoved(QMarginsF(kShadowMargins));
            QColor shadow = assetColor(ColorResource::Gray50);
            constexpr int steps = 6;
            for (int step = steps; step >= 1; --step) {
                // Each of the six layers is faint (0.2 / 6, about 0.033) and they overlap, so the
                // shadow is densest by the face and fades outwards.
                shadow.setAlphaF(0.2f / steps);
                QPainterPath path;
                // Runs from 12 down to 2. The widest layer grows the face by 6 a side and moves it
                // 4 down, so it reaches 6 sideways, 2 above and 10 below, inside the 8, 4 and 12
                // that kShadowMargins reserves.
                const qreal spread = 12.0 * step / steps;
                path.addRoundedRect(face.adjusted(-spread / 2, 4 - spread / 2, spread / 2, 4 + spread / 2),
                    12 + spread / 2, 12 + spread / 2);
                painter.fillPath(path, shadow);
            }
            QPainterPath card;
            card.addRoundedRect(face, 12, 12);
            painter.fillPath(card, assetColor(ColorResource::Background));
        }
    };

} // namespace

// Members are initialised in the order they are declared, so actions_ is already filled when the
// surface and the list copy callbacks from it; the parameter itself has been moved from by then.
// The two widgets made without a parent get one when they are put into the layouts below.
TorrentPlaybackWindowRootView::TorrentPlaybackWindowRootView(
    TorrentPlaybackWindowModel& model, Actions actions, DesktopMotionPreference* motion, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , actions_(std::move(actions))
    , surface_(new TorrentPlaybackVideoSurface(
          model, { actions_.togglePlayback, actions_.retry, actions_.toggleFullScreen }, motion, this))
    , summary_(new TorrentPlaybackTaskSummary(this))
    , fileListArea_(new QScrollArea(this))
    , listSummary_(new TorrentPlaybackTaskSummary)
    , filesList_(new TorrentPlayableFilesList(&model, { actions_.togglePlayback, actions_.selectFile }))
{
    setObjectName(QStringLiteral("TorrentPlaybackWindowRootView"));
    setMinimumSize(600, 537);
    summary_->setObjectName(QStringLiteral("playerSummary"));
    summary_->setFixedHeight(summaryHeight);
    fileListArea_->setObjectName(QStringLiteral("playerFileListArea"));
    fileListArea_->setFixedHeight(fileListHeight);
    fileListArea_->setFrameShape(QFrame::NoFrame);
    fileListArea_->setWidgetResizable(true);
    // The scroll area's content: the summary over the list's card, both
    // drawn on the root view's background.
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_NoSystemBackground);
    auto* stack = new QVBoxLayout(content);
    // The card widget already includes its shadow's room, so that is taken off here: 8 + 12 below
    // and 16 + 4 above both leave 20 to the visible face.
    stack->setContentsMargins(0, 0, 0, 20 - kShadowMargins.bottom());
    stack->setSpacing(20 - kShadowMargins.top());
    stack->addWidget(listSummary_);
    auto* cardRow = new QVBoxLayout;
    // 20 from the sides to the card's face; its shadow takes part of it.
    cardRow->setContentsMargins(20 - kShadowMargins.left(), 0, 20 - kShadowMargins.right(), 0);
    cardRow->addWidget(new ListCard(filesList_));
    stack->addLayout(cardRow);
    stack->addStretch(1);
    fileListArea_->setWidget(content);
    fileListArea_->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the content's background filling on.
    content->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(surface_, 1);
    column->addWidget(summary_);
    column->addWidget(fileListArea_);

    // The braced list needs all three signals to have the same pointer type, so a signal with
    // other parameters needs its own connect().
    for (const auto signal : { &TorrentPlaybackWindowModel::fullScreenChanged,
             &TorrentPlaybackWindowModel::filesChanged, &TorrentPlaybackWindowModel::taskChanged })
        connect(&model_, signal, this, &TorrentPlaybackWindowRootView::refresh);
    refresh();
}

// Full screen wins over everything, then two or more files, then the presence of a task. Three
// files without a task still show the list, with the summary above it hidden; one file or none
// shows the plain summary if there is a task.
void TorrentPlaybackWindowRootView::refresh()
{
    if (model_.isFullScreen())
        lowerPart_ = LowerPart::None;
    else if (model_.files().size() >= 2)
        lowerPart_ = LowerPart::FileList;
    else
        lowerPart_ = model_.task() ? LowerPart::Summary : LowerPart::None;
    // Both summaries are kept current, even the hidden one, so switching between the lower parts
    // needs no further step. Without a task they keep the old one but are both hidden.
    if (model_.task()) {
        summary_->setTask(*model_.task());
        listSummary_->setTask(*model_.task());
    }
    listSummary_->setVisible(model_.task().has_value());
    summary_->setVisible(lowerPart_ == LowerPart::Summary);
    fileListArea_->setVisible(lowerPart_ == LowerPart::FileList);
    // The background colour depends on full screen, so it is repainted too.
    update();
}

void TorrentPlaybackWindowRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), model_.isFullScreen() ? QColor(Qt::black) : assetColor(ColorResource::Background));
}

void TorrentPlaybackWindowRootView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // Without a parent window, window() is this view itself, and its title is left alone.
    if (QWidget* top = window(); top && top != this)
        TorrentPlaybackWindowPresenter::applyCenteredTitle(top);
}

} // namespace vx
