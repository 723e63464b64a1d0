#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace vx {

// The named images of the application, compiled in as ":/images/<name>.svg"
// ("drag_cursor", "playback_file_active", ...; the toasts' symbols are
// "symbol_xmark" and "symbol_trash"). Images are vector drawings, rendered at
// the size asked for and the screen's pixel ratio.
namespace ImageResource {

    QStringList allNames(); // every image of the asset catalog
    QString resourcePath(const QString& name);
    bool exists(const QString& name);

    // The image at `size` logical pixels; with `tint`, drawn as a template (its
    // shape in that colour, its own colours ignored). A null pixmap when unknown.
    QPixmap render(
        const QString& name, QSize size, std::optional<QColor> tint = std::nullopt, qreal devicePixelRatio = 1.0);

    // A symbol for a tool button or menu entry, drawn as a template in `role` of
    // the widget's palette (the application's without a widget) and sharp at its
    // pixel ratio. The application draws its own symbols rather than asking an
    // icon theme, which not every desktop has.
    QIcon paletteIcon(const QString& name, QSize size, const QWidget* widget, QPalette::ColorRole role);

} // namespace ImageResource

} // namespace vx
