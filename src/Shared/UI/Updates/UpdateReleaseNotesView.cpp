#include "Shared/UI/Updates/UpdateReleaseNotesView.h"

#include "Shared/UI/Updates/ReleaseNotesMarkup.h"

#include <QImage>
#include <QTextDocument>

namespace vx {

UpdateReleaseNotesView::UpdateReleaseNotesView(QWidget* parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("updateReleaseNotes"));
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
    setUndoRedoEnabled(false);
    document()->setDocumentMargin(8);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(this, &QTextBrowser::anchorClicked, this, &UpdateReleaseNotesView::linkActivated);
}

void UpdateReleaseNotesView::setNotes(const QString& description)
{
    // No base address: a relative name has nothing to resolve against.
    document()->setBaseUrl(QUrl());
    const ReleaseNotesMarkup notes = ReleaseNotesMarkup::fromDescription(description);
    if (notes.format == ReleaseNotesMarkup::Format::RichText)
        setHtml(notes.text);
    else
        setPlainText(notes.text);
}

QVariant UpdateReleaseNotesView::emptyResource(int type)
{
    switch (type) {
    case QTextDocument::ImageResource: {
        // Not a null image: the text layout loads an image it was given no
        // picture for from the disk itself, by its name as a path.
        QImage transparent(1, 1, QImage::Format_ARGB32_Premultiplied);
        transparent.fill(Qt::transparent);
        return QVariant::fromValue(transparent);
    }
    case QTextDocument::HtmlResource:
    case QTextDocument::StyleSheetResource:
    case QTextDocument::MarkdownResource:
        return QVariant::fromValue(QString());
    default:
        return QVariant::fromValue(QByteArray());
    }
}

QVariant UpdateReleaseNotesView::loadResource(int type, const QUrl& name)
{
    requestedResources_.append(name);
    return emptyResource(type);
}

} // namespace vx
