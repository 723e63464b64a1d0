#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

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

} // namespace ImageResource

} // namespace vx
