#pragma once

#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace vx {

// The picture of a toast: a named symbol over a filled circle, or a ready image.
struct ToastIcon {
    struct Symbol {
        QString name; // "xmark", "trash" (drawn from ":/images/symbol_<name>.svg")
        ColorResource foregroundColor;
        std::optional<ColorResource> backgroundColor; // none: no visible circle
        qreal symbolSize = 20;
        qreal containerSize = 40;
    };
    struct Image {
        QPixmap image;
        QSizeF size; // the frame the image is fitted into
    };
    std::variant<Symbol, Image> value;

    static ToastIcon symbol(QString name, ColorResource foreground, std::optional<ColorResource> background,
        qreal symbolSize, qreal containerSize);
    static ToastIcon image(QPixmap image, QSizeF size);
    static ToastIcon failure(); // "xmark", White-100 on Palette-System-Red, 20 in 40
    static ToastIcon trash(); // "trash" in Palette-System-Red, no circle, 26 in 26
    QSizeF frameSize() const;
};

// One short confirmation shown in the middle of a window. Every configuration
// has its own id, so two toasts with the same text are different toasts.
struct ToastConfiguration {
    QUuid id = QUuid::createUuid();
    QString message; // localized and formatted; shown as plain text
    ToastIcon icon;
    double duration = 1.0; // seconds before it starts to hide

    ToastConfiguration(QString message, ToastIcon icon, double duration);

    static ToastConfiguration deletionResult(int deletedCount, int failedCount, bool deletedFiles, double duration);
    static ToastConfiguration riskyFileMovedToTrash(const AppLocale& locale, double duration);
    static ToastConfiguration deleteFailed(double duration);
    static ToastConfiguration taskDeleted(double duration);
    static ToastConfiguration taskAndFilesDeleted(double duration);

    static QString deletionMessage(int count, bool deletedFiles);
    static QString batchUpdateMessage(int updatedCount, int skippedCount);
};

} // namespace vx
