/*
 * Supplies the title, window flags, fonts, icon and labels that the update windows share, so that
 * they look alike. The functions keep no state; labels belong to the parent passed in.
 */
#include "Shared/UI/Updates/UpdateWindowParts.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

namespace vx::UpdateWindowParts {

QString windowTitle()
{
    return localizedText(QStringLiteral("Software Update"));
}

Qt::WindowFlags windowFlags()
{
    // CustomizeWindowHint switches off the default title bar buttons, leaving just those named
    // here.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

QFont headlineFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    return font;
}

QFont bodyFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    return font;
}

QFont detailFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

QPixmap iconPixmap(const QIcon& icon, int size)
{
    QIcon chosen = icon.isNull() ? QApplication::windowIcon() : icon;
    if (chosen.isNull())
        chosen = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    return chosen.pixmap(size, size);
}

QLabel* makeIconLabel(const QIcon& icon, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("updateApplicationIcon"));
    label->setPixmap(iconPixmap(icon, size));
    // QIcon may return a pixmap smaller than requested; the fixed size keeps the column's width,
    // and the icon is centred in it.
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* makePlainLabel(const QString& text, const QFont& font, bool wrap, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // By default QLabel guesses whether text is markup, and these labels can carry version strings
    // from the feed.
    makeLabelPlainText(*label);
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

} // namespace vx::UpdateWindowParts
