/*
 * Wraps the plain-text editor so that an owner can drive its text and focus without hearing its
 * own writes back as edits. Changes to the document pass through onContentsChanged(), which
 * compares them with lastText_ before it emits textEdited(). Pasting, dropping and copying go
 * through the mime-data overrides, so only plain text moves in or out. Focus requests are stored
 * and carried out later by synchronizeFocus().
 */
#include "Features/Torrents/Views/AddTorrent/MagnetLinkTextEditor.h"

#include <QApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QTimer>

namespace vx {

QString plainTextOfMimeData(const QMimeData* source)
{
    if (!source)
        return {};
    // A source can announce text and still carry an empty string; it then falls through to the
    // HTML and the URLs.
    if (source->hasText() && !source->text().isEmpty())
        return source->text();
    // Browsers and mail clients may offer a copied link only as HTML.
    if (source->hasHtml())
        return QTextDocumentFragment::fromHtml(source->html()).toPlainText();
    if (source->hasUrls()) {
        QStringList lines;
        for (const QUrl& url : source->urls())
            lines << url.toString(QUrl::FullyEncoded);
        return lines.join(u'\n');
    }
    return {};
}

MagnetLinkTextEditor::MagnetLinkTextEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    // With no document margin, setInsets() alone decides where the text starts.
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    setFont(font);
    applyAppearance();
    connect(document(), &QTextDocument::contentsChanged, this, &MagnetLinkTextEditor::onContentsChanged);
}

void MagnetLinkTextEditor::setText(const QString& text)
{
    if (toPlainText() == text)
        return;
    // Recorded before the document changes, because contentsChanged() fires inside setPlainText()
    // and onContentsChanged() must already find the text equal to stay silent.
    lastText_ = text;
    setPlainText(text);
}

void MagnetLinkTextEditor::setFocused(bool focused)
{
    focusRequested_ = focused;
    // The wish is read when the timer fires, so of several calls in one turn the last wins; a
    // destroyed editor cancels its timer.
    QTimer::singleShot(0, this, &MagnetLinkTextEditor::synchronizeFocus);
}

void MagnetLinkTextEditor::synchronizeFocus()
{
    if (!isVisible())
        return;
    if (focusRequested_) {
        if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
    } else if (hasFocus()) {
        clearFocus();
    }
}

void MagnetLinkTextEditor::setInsets(int horizontal, int vertical)
{
    const QMargins margins(horizontal, vertical, horizontal, vertical);
    if (viewportMargins() != margins)
        setViewportMargins(margins);
}

void MagnetLinkTextEditor::onContentsChanged()
{
    const QString text = toPlainText();
    // contentsChanged() also reports format changes, which leave the text equal and are dropped
    // here.
    if (text == lastText_)
        return;
    lastText_ = text;
    Q_EMIT textEdited(text);
}

bool MagnetLinkTextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return !plainTextOfMimeData(source).isEmpty();
}

void MagnetLinkTextEditor::insertFromMimeData(const QMimeData* source)
{
    const QString text = plainTextOfMimeData(source);
    if (text.isEmpty())
        return;
    textCursor().insertText(text);
    ensureCursorVisible();
}

QMimeData* MagnetLinkTextEditor::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    // selectedText() separates paragraphs with U+2029 instead of a newline.
    data->setText(textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
    return data;
}

void MagnetLinkTextEditor::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusedChanged(true);
}

void MagnetLinkTextEditor::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusedChanged(false);
}

void MagnetLinkTextEditor::applyAppearance()
{
    // Only the background is ours: text and caret keep following the
    // application palette (Gray-90 in light mode, its light counterpart in dark).
    QPalette palette = this->palette();
    // A transparent base lets whatever the parent paints show through the text area.
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
}

} // namespace vx
