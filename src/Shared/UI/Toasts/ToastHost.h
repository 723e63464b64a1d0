#pragma once

#include "Shared/UI/Toasts/ToastPresenter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace vx {

// How any widget asks for a toast: the action of the nearest toast host among
// its ancestors, or one that does nothing when there is none.
struct ShowToastAction {
    std::function<void(const ToastConfiguration&)> handler;
    void operator()(const ToastConfiguration& configuration) const
    {
        if (handler)
            handler(configuration);
    }
    static ShowToastAction forWidget(const QWidget* widget);
};

// The layer that draws the current toast of a presenter as a card in the middle
// of its host window, above everything else. Clicks pass through it to the
// controls beneath. It fades and scales in when a toast appears and out when
// it goes; hiding the host drops the pending hide of its presenter, and a
// toast left so goes at once when the host shows again: a window presented
// anew (for another task, say) never opens under the last one's message.
class ToastHost : public QWidget {
    Q_OBJECT
public:
    // For a window without a presenter of its own: makes one, owned by the window.
    static ToastPresenter* install(QWidget* root);
    // For a window that owns a presenter (the main window).
    static ToastHost* install(QWidget* root, ToastPresenter* presenter);

    ToastPresenter* presenter() const { return presenter_; }
    // The configuration being drawn (also while it fades out), if any.
    const std::optional<ToastConfiguration>& shownToast() const { return shown_; }
    // Where the card is drawn, in this layer's coordinates.
    QRectF cardRect() const;

    // The card's size for a configuration: content width plus 30 on each side,
    // at least 136 high.
    static QSizeF cardSize(const ToastConfiguration& configuration);
    static QFont messageFont();
    static void paintCard(QPainter& painter, const QRectF& cardRect, const ToastConfiguration& configuration);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ToastHost(QWidget* root, ToastPresenter* presenter);
    void onToastChanged();

    QPointer<QWidget> root_;
    QPointer<ToastPresenter> presenter_;
    std::optional<ToastConfiguration> shown_;
    QVariantAnimation* animation_ = nullptr;
    qreal opacity_ = 0;
    qreal scale_ = 1;
};

} // namespace vx
