/*
 * Turns an image name into a resource path, draws the SVG found there into a pixmap and, on
 * request, recolours it through its own alpha. paletteIcon() adds only the choice of colour and
 * pixel ratio before handing over to render(). Each call parses and draws the SVG anew, and a
 * result stays fixed at the colour and ratio it was made with.
 */
#include "Shared/UI/Appearance/ImageResource.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

namespace vx::ImageResource {

QStringList allNames()
{
    // render() and exists() work from the path alone and do not consult this list, so adding a
    // name here does not add an image.
    return {
        QStringLiteral("all_icon"),
        QStringLiteral("completed_icon"),
        QStringLiteral("download_icon"),
        QStringLiteral("downloading_icon"),
        QStringLiteral("drag_cursor"),
        QStringLiteral("group_chevron_icon"),
        QStringLiteral("group_icon"),
        QStringLiteral("magnet_input_arrow"),
        QStringLiteral("menu_icon"),
        QStringLiteral("play_now_pause"),
        QStringLiteral("play_now_triangle"),
        QStringLiteral("playback_file_active"),
        QStringLiteral("playback_file_pause"),
        QStringLiteral("player_control_fullscreen"),
        QStringLiteral("player_control_play"),
        QStringLiteral("player_control_volume"),
        QStringLiteral("player_unsupported_format"),
        QStringLiteral("risk_alert_icon"),
        QStringLiteral("risk_failed_icon"),
        QStringLiteral("risk_safe_icon"),
        QStringLiteral("risk_unknown_icon"),
        QStringLiteral("row_checking_icon"),
        QStringLiteral("row_completed_icon"),
        QStringLiteral("row_downloading_icon"),
        QStringLiteral("row_paused_icon"),
        QStringLiteral("row_scheduled_icon"),
        QStringLiteral("row_security_scan_icon"),
        QStringLiteral("row_seeding_icon"),
        QStringLiteral("scheduled_icon"),
        QStringLiteral("seeding_icon"),
        QStringLiteral("seeding_menu_icon"),
        QStringLiteral("setting_icon"),
        QStringLiteral("share_copy_icon"),
        QStringLiteral("sidebar_activity_background"),
        QStringLiteral("sidebar_activity_close"),
        QStringLiteral("sidebar_help_button"),
        QStringLiteral("sidebar_help_faq"),
        QStringLiteral("sidebar_help_feedback"),
        QStringLiteral("sidebar_help_release_notes"),
        QStringLiteral("statistics_icon"),
        QStringLiteral("upload_icon"),
        QStringLiteral("verify_download_icon"),
        QStringLiteral("video_thumbnail_placeholder"),
    };
}

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/images/") + name + QStringLiteral(".svg");
}

bool exists(const QString& name)
{
    return QFile::exists(resourcePath(name));
}

QPixmap render(const QString& name, QSize size, std::optional<QColor> tint, qreal devicePixelRatio)
{
    QSvgRenderer renderer(resourcePath(name));
    // An unreadable SVG and a size with a zero or negative side both end here, before a painter is
    // opened on a pixmap that could not hold anything.
    if (!renderer.isValid() || size.isEmpty())
        return {};
    // The pixmap is allocated in device pixels: 16 x 16 at ratio 2 gives 32 x 32. Setting the
    // ratio before the painter opens lets the drawing below keep using logical coordinates.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, and the tint step relies on the alpha being zero
    // wherever the drawing leaves no mark.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    if (tint) {
        // SourceIn keeps the fill only in proportion to the alpha already drawn, so antialiased
        // edges stay soft. A translucent tint multiplies with it: half-covered pixels under a tint
        // of alpha 0.5 end at 0.25.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), *tint);
    }
    return pixmap;
}

QIcon paletteIcon(const QString& name, QSize size, const QWidget* widget, QPalette::ColorRole role)
{
    // Without a widget the application's ratio stands in, and 1.0 when there is no application
    // object.
    const qreal ratio = widget ? widget->devicePixelRatioF() : (qApp ? qApp->devicePixelRatio() : 1.0);
    const QColor ink = (widget ? widget->palette() : QApplication::palette()).color(role);
    // The icon holds this one pixmap, so it must be built again after a palette change.
    return QIcon(render(name, size, ink, ratio));
}

} // namespace vx::ImageResource
