#pragma once

#include <QAbstractButton>
#include <QString>

namespace vx {

// A square 28 × 28 px button of the sidebar's settings row: its image drawn as
// a template in "Gray-90" into 20 × 20 px, on a rounded "Gray-10" square while
// highlighted. The tooltip and accessible name are the already translated
// help text. Return and Space click it on key press while it has focus.
class SidebarIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 28;

    explicit SidebarIconButton(const QString& imageName, QWidget* parent = nullptr);

    QString imageName() const { return imageName_; }
    void setHelp(const QString& help);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString imageName_;
    bool highlighted_ = false;
};

} // namespace vx
