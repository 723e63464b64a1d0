#pragma once

#include <QAbstractButton>
#include <QString>

namespace vx {

// The Downloads card's folder field: a plain button showing the folder symbol,
// the folder (one line, shortened in its middle so that its start and end stay
// visible) and a chevron, 8 in from the sides and 24 high, on a rounded
// "Background" rectangle (radius 6) outlined in "Gray-20". It stretches over
// the width offered. Its path is shown as given (outside text: never markup).
class SettingsDownloadFolderField : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsDownloadFolderField(QWidget* parent = nullptr);

    void setPath(const QString& path);
    QString path() const { return path_; }
    // The path as drawn in the room the field has now.
    QString shownPath() const;
    static QString elidedPath(const QString& path, const QFont& font, int width);

    static constexpr int height = 24;
    static constexpr int horizontalPadding = 8;
    static constexpr int spacing = 6;
    static constexpr int cornerRadius = 6;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF pathRect() const;

    QString path_;
};

} // namespace vx
