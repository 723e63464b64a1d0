/*
 * Builds the messages and icons that toasts show. The outcome of an operation picks both: the
 * trash symbol stands for a full success, the failure symbol for anything that went wrong, even in
 * part. Texts pass through the localization functions here, so the finished message can be drawn
 * as it stands.
 */
#include "Shared/UI/Toasts/ToastConfiguration.h"

#include "Shared/Platform/Localization/LocalizedText.h"

namespace vx {

ToastIcon ToastIcon::symbol(QString name, ColorResource foreground, std::optional<ColorResource> background,
    qreal symbolSize, qreal containerSize)
{
    return ToastIcon { Symbol { std::move(name), foreground, background, symbolSize, containerSize } };
}

ToastIcon ToastIcon::image(QPixmap image, QSizeF size)
{
    return ToastIcon { Image { std::move(image), size } };
}

ToastIcon ToastIcon::failure()
{
    return symbol(QStringLiteral("xmark"), ColorResource::White100, ColorResource::PaletteSystemRed, 20, 40);
}

ToastIcon ToastIcon::trash()
{
    return symbol(QStringLiteral("trash"), ColorResource::PaletteSystemRed, std::nullopt, 26, 26);
}

QSizeF ToastIcon::frameSize() const
{
    // A symbol's frame is the square of its container, not of the smaller glyph inside it. With
    // two alternatives in the variant, what isn't a symbol is an image.
    if (const auto* s = std::get_if<Symbol>(&value))
        return QSizeF(s->containerSize, s->containerSize);
    return std::get<Image>(value).size;
}

// The id comes from its member initializer, so each construction gets a new one, while a copy
// keeps the id of its source.
ToastConfiguration::ToastConfiguration(QString message, ToastIcon icon, double duration)
    : message(std::move(message))
    , icon(std::move(icon))
    , duration(duration)
{
}

QString ToastConfiguration::deletionMessage(int count, bool deletedFiles)
{
    return localizedFormat(
        deletedFiles ? QStringLiteral("Tasks and files moved to Trash: %d") : QStringLiteral("Deleted tasks: %d"),
        { count });
}

QString ToastConfiguration::batchUpdateMessage(int updatedCount, int skippedCount)
{
    // With 5 updated and 2 skipped the English text reads "Updated tasks: 5 · Skipped: 2"; with
    // none skipped the second part is left out.
    if (skippedCount < 1)
        return localizedFormat(QStringLiteral("Updated tasks: %d"), { updatedCount });
    return localizedFormat(QStringLiteral("Updated tasks: %d · Skipped: %d"), { updatedCount, skippedCount });
}

ToastConfiguration ToastConfiguration::deletionResult(
    int deletedCount, int failedCount, bool deletedFiles, double duration)
{
    // When nothing was deleted the message gives no counts, whatever failedCount says.
    if (deletedCount < 1)
        return ToastConfiguration(localizedText(QStringLiteral("No tasks deleted.")), ToastIcon::failure(), duration);
    const QString deleted = deletionMessage(deletedCount, deletedFiles);
    if (failedCount < 1)
        return ToastConfiguration(deleted, ToastIcon::trash(), duration);
    // A partial success keeps the deleted count but takes the failure icon: 3 deleted and 1 failed
    // reads "Deleted tasks: 3 · Failed: 1" in English when the files were kept.
    return ToastConfiguration(
        deleted + QStringLiteral(" \u00B7 ") + localizedFormat(QStringLiteral("Failed: %d"), { failedCount }),
        ToastIcon::failure(), duration);
}

// Looks its text up in the locale the caller passes; the other messages here name none.
ToastConfiguration ToastConfiguration::riskyFileMovedToTrash(const AppLocale& locale, double duration)
{
    return ToastConfiguration(
        localizedText(QStringLiteral("Risky file moved to Trash"), locale), ToastIcon::trash(), duration);
}

ToastConfiguration ToastConfiguration::deleteFailed(double duration)
{
    return ToastConfiguration(
        localizedText(QStringLiteral("Couldn\u2019t delete task.")), ToastIcon::failure(), duration);
}

ToastConfiguration ToastConfiguration::taskDeleted(double duration)
{
    return ToastConfiguration(localizedText(QStringLiteral("The task has been deleted")), ToastIcon::trash(), duration);
}

ToastConfiguration ToastConfiguration::taskAndFilesDeleted(double duration)
{
    return ToastConfiguration(
        localizedText(QStringLiteral("The task and files have been deleted")), ToastIcon::trash(), duration);
}

} // namespace vx
