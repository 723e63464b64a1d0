#pragma once

#include "Features/Torrents/Model/TorrentImportStartMode.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace vx {

struct AppLocale;
class VXLoadingIndicator;

// Small painted pieces shared by the confirmation sheet, its file list and the
// edit-download window.
namespace AddTorrentSheetParts {

    // The system font at a pixel size and weight.
    QFont font(int pixelSize, QFont::Weight weight);

    // A named image tinted for the appearance in force, cached: the file list
    // paints the same few symbols on every visible row.
    QPixmap symbol(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio);

    // The symbol drawn centred in `frame`.
    void paintSymbol(QPainter& painter, const QRectF& frame, const QString& name, QSize size, const QColor& tint,
        qreal devicePixelRatio);

    // A colour looked up at paint time, so a switch of appearance needs no rebuild.
    using ColorSource = std::function<QColor()>;
    ColorSource asset(ColorResource color);
    ColorSource text(); // the dialogs' "Gray-90" text

    // A rounded shape on `fill` ("Background" unless said) outlined in
    // "Gray-20" at 1 px.
    void paintShell(
        QPainter& painter, const QRectF& rect, qreal radius, ColorResource fill = ColorResource::Background);

    // The height of the dialogs' fields and schedule pickers.
    constexpr int fieldHeight = 30;

    // A folder as the dialogs show it: the home folder written "~".
    QString abbreviatedPath(const QString& path);

    // A start mode's title ("Start now", "Add paused", "Schedule download").
    QString startModeTitle(TorrentImportStartMode mode, const AppLocale& locale);

} // namespace AddTorrentSheetParts

// One line of text in the sheet's fonts and colours, cut where it does not fit.
// Setting the same text again does nothing, so a redraw that changes nothing
// causes neither a repaint nor a relayout.
class AddTorrentSheetText : public QWidget {
    Q_OBJECT
public:
    AddTorrentSheetText(int pixelSize, QFont::Weight weight, AddTorrentSheetParts::ColorSource color,
        Qt::TextElideMode elide = Qt::ElideRight, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(AddTorrentSheetParts::ColorSource color);
    void setFontWeight(QFont::Weight weight);
    // Stretch to the free width (the text stays at the leading edge).
    void setStretches(bool stretches);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    AddTorrentSheetParts::ColorSource color_;
    Qt::TextElideMode elide_;
    bool stretches_ = false;
};

// A tinted symbol in a fixed frame.
class AddTorrentSheetSymbol : public QWidget {
    Q_OBJECT
public:
    AddTorrentSheetSymbol(const QString& name, QSize frame, QSize symbolSize, AddTorrentSheetParts::ColorSource color,
        QWidget* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    void setColor(AddTorrentSheetParts::ColorSource color);
    void setRotation(qreal degrees);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QSize symbolSize_;
    AddTorrentSheetParts::ColorSource color_;
    qreal rotation_ = 0;
};

// A field of the dialogs (folder, start, group): a row of pieces on a rounded
// shell of radius 8, 30 high, `widthHint` wide unless laid out otherwise.
class AddTorrentSheetField : public QAbstractButton {
public:
    AddTorrentSheetField(int spacing, int widthHint, QWidget* parent = nullptr);

    QHBoxLayout* row() const { return row_; }
    // The shell's fill, "Background" unless set.
    void setFill(ColorResource fill);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
    int widthHint_;
    ColorResource fill_ = ColorResource::Background;
};

// A schedule picker in a rounded shell of radius 6, 30 high.
class AddTorrentSheetPickerFrame : public QWidget {
public:
    explicit AddTorrentSheetPickerFrame(QWidget* picker, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "Cancel" and the confirming button at the foot of the add and edit dialogs:
// 13 px medium text, 12/4 padding, at least 68 wide, radius 8. The primary one
// is "Primary-400" while filled and "Gray-20" otherwise, and shows a spinner
// while busy; the shadow is painted by the row behind them.
class AddTorrentSheetButton : public QAbstractButton {
public:
    explicit AddTorrentSheetButton(bool primary, QWidget* parent = nullptr);

    void setFilled(bool filled);
    bool filled() const { return filled_; }
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool primary_;
    bool filled_ = false;
    bool busy_ = false;
    VXLoadingIndicator* spinner_ = nullptr;
};

// The row behind the dialogs' foot buttons paints their shared shadow:
// "Primary-700" at 8 %, radius 10, 4 down.
class AddTorrentSheetButtonRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vx
