#include "Features/Torrents/Views/Player/TorrentPlaybackWindowRootView.h"

#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowPresenter.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vx {

TorrentPlaybackWindowRootView::TorrentPlaybackWindowRootView(
    TorrentPlaybackWindowModel& model, Actions actions, DesktopMotionPreference* motion, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , actions_(std::move(actions))
    , surface_(new TorrentPlaybackVideoSurface(
          model, { actions_.togglePlayback, actions_.retry, actions_.toggleFullScreen }, motion, this))
    , summaryArea_(new QWidget(this))
    , fileListArea_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("TorrentPlaybackWindowRootView"));
    setMinimumSize(600, 537);
    summaryArea_->setObjectName(QStringLiteral("playerSummaryArea"));
    summaryArea_->setFixedHeight(summaryHeight);
    fileListArea_->setObjectName(QStringLiteral("playerFileListArea"));
    fileListArea_->setFixedHeight(fileListHeight);
    fileListArea_->setFrameShape(QFrame::NoFrame);
    fileListArea_->setWidgetResizable(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(surface_, 1);
    column->addWidget(summaryArea_);
    column->addWidget(fileListArea_);

    for (const auto signal : { &TorrentPlaybackWindowModel::fullScreenChanged,
             &TorrentPlaybackWindowModel::filesChanged, &TorrentPlaybackWindowModel::taskChanged })
        connect(&model_, signal, this, &TorrentPlaybackWindowRootView::refresh);
    refresh();
}

void TorrentPlaybackWindowRootView::refresh()
{
    if (model_.isFullScreen())
        lowerPart_ = LowerPart::None;
    else if (model_.files().size() >= 2)
        lowerPart_ = LowerPart::FileList;
    else
        lowerPart_ = model_.task() ? LowerPart::Summary : LowerPart::None;
    summaryArea_->setVisible(lowerPart_ == LowerPart::Summary);
    fileListArea_->setVisible(lowerPart_ == LowerPart::FileList);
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
    if (QWidget* top = window(); top && top != this)
        TorrentPlaybackWindowPresenter::applyCenteredTitle(top);
}

} // namespace vx
