#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace vx {

class TorrentDropBadge;

// What the task area shows while there are no tasks at all: an invitation
// to add a torrent file or paste a magnet link.
//
// A message card over four gradient tiles, centred in whatever space the view
// gets. The card holds the title, the hint, the add button (a drop badge) and
// the magnet field. Neither button ever takes the keyboard focus, so Tab moves
// only between the field and the rest of the window. A press anywhere outside
// the card takes the focus away from the field. The view does not judge the
// text: whatever the user submits goes, trimmed, to `onSubmitLink`.
class TorrentEmptyView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        // Opens the add sheet on its torrent-file page.
        std::function<void()> onAddTorrent;
        // Receives the submitted magnet field text, trimmed.
        std::function<void(const QString&)> onSubmitLink;
    };

    static constexpr qreal illustrationSize = 350;
    static constexpr qreal illustrationGap = 4;
    static constexpr qreal tileSize = 173;
    static constexpr QSizeF overlayCardSize { 300, 270 };

    explicit TorrentEmptyView(Callbacks callbacks, QWidget* parent = nullptr);
    ~TorrentEmptyView() override;

    QString magnetLink() const;
    void setMagnetLink(const QString& text);
    bool isMagnetFieldFocused() const;

    // Return in the field and the submit button: a text that is blank once
    // trimmed does nothing (text and focus stay); any other is handed over
    // trimmed, then the field is emptied and loses the focus.
    void submitMagnetLink();

    // Clear (no outline) while the field is unfocused and blank once trimmed;
    // "Primary-100" otherwise.
    QColor magnetFieldBorderColor() const;

    // Geometry, in the view's coordinates, for painting and tests.
    QRectF illustrationRect() const;
    QRectF cardRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void applyAppearance();
    void updateFieldLook();
    void placeOverlays();

    Callbacks callbacks_;
    QWidget* card_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QAbstractButton* addButton_ = nullptr;
    TorrentDropBadge* addBadge_ = nullptr;
    QWidget* field_ = nullptr; // the rounded frame around the line edit
    QLabel* fieldIcon_ = nullptr;
    QLineEdit* lineEdit_ = nullptr;
    QWidget* submitSlot_ = nullptr; // the 18 × 18 place the 24 × 24 face sits on
    QAbstractButton* submitButton_ = nullptr;
};

} // namespace vx
