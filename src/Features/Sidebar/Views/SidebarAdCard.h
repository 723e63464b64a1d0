#pragma once

#include "Features/Sidebar/Application/SidebarAdService.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;

namespace vx {

class SidebarImageLoader;

// The sidebar's image card: the placement's picture, 168 px high and as wide as
// offered, cropped to fill a rounded rectangle; a click on the picture calls
// `onClick`, the close button at the top-trailing corner `onDismiss`. While
// the picture loads a grey rounded rectangle stands in; a picture that cannot
// be had shows the "photo" symbol and logs a warning, and the card stays
// clickable and closable.
//
// The card's identity is the image address: give a new address a new card.
// Main thread only; callbacks run on it, once per press.
class SidebarAdCard final : public QWidget {
    Q_OBJECT

public:
    // Loaded: the picture is on the card (its frame for the card's size is made
    // off the main thread first). Failed: the failure view.
    enum class ImageState { Loading, Loaded, Failed };
    Q_ENUM(ImageState)

    static constexpr int cardHeight = 168;
    static constexpr qreal cornerRadius = 20.0;

    // Starts loading the picture through `loader` (none: SidebarImageLoader::shared()).
    SidebarAdCard(SidebarAdConfiguration configuration, std::function<void()> onClick, std::function<void()> onDismiss,
        SidebarImageLoader* loader = nullptr, QWidget* parent = nullptr);
    ~SidebarAdCard() override;

    const SidebarAdConfiguration& configuration() const { return configuration_; }
    const QUrl& imageURL() const { return configuration_.imageURL; }
    ImageState imageState() const { return imageState_; }
    QToolButton* closeButton() const { return closeButton_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void imageStateChanged(vx::SidebarAdCard::ImageState state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void startLoading();
    void finishLoading(QImage image, const QString& errorDescription);
    void setImageState(ImageState state);
    // Starts making the frame for the current size unless it exists or is under
    // way; false when there is nothing to make it from or no size yet.
    bool requestScaledFrame();
    void acceptScaledFrame(const QImage& source, QImage frame);
    static QCoro::Task<> scaleInto(
        QPointer<SidebarAdCard> card, QImage source, QSize pixels, qreal ratio, QSize logical);
    void retranslate();
    void placeCloseButton();
    bool isInsideCard(QPointF point) const;

    SidebarAdConfiguration configuration_;
    std::function<void()> onClick_;
    std::function<void()> onDismiss_;
    QPointer<SidebarImageLoader> loader_;
    QToolButton* closeButton_ = nullptr;
    ImageState imageState_ = ImageState::Loading;
    QImage image_;
    QImage scaled_; // image_ cropped and scaled to the card's pixels
    QSize scalingTo_; // the pixel size of the frame being made, if any
    bool pressInside_ = false;
};

} // namespace vx
