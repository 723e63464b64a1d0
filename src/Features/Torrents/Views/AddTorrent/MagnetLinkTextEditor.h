#pragma once

#include <QPlainTextEdit>

namespace vx {

// The multi-line input of the add sheet's magnet mode. It keeps two values of
// its owner in step with the text view: the text (textEdited() out, setText()
// in) and whether it holds the keyboard focus (focusedChanged() out,
// setFocused() in). It validates nothing; the sheet checks what it writes.
//
// Whatever is pasted or dropped arrives as plain text: rich text loses its
// markup, images are ignored. No key handling of its own (Return inserts a
// line break) and no automatic text substitutions.
class MagnetLinkTextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MagnetLinkTextEditor(QWidget* parent = nullptr);

    // The owner's text; an equal text is never reassigned (that would reset
    // the cursor and the undo history).
    void setText(const QString& text);
    QString text() const { return toPlainText(); }

    // The owner's wish for the focus, carried out on the next turn of the event
    // loop: true moves the focus here, false releases it (to no other widget).
    // Nothing happens while the editor is not shown.
    void setFocused(bool focused);
    bool isFocusRequested() const { return focusRequested_; }

    // Inset of the text inside the editor, in logical pixels.
    void setInsets(int horizontal, int vertical);
    QMargins insets() const { return viewportMargins(); }

Q_SIGNALS:
    // Typing, pasting and undo; not sent for setText().
    void textEdited(const QString& text);
    void focusedChanged(bool focused);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyAppearance();
    void synchronizeFocus();
    void onContentsChanged();

    QString lastText_;
    bool focusRequested_ = false;
};

// The plain text a paste or drop carries: its text, else the text of its
// HTML, else its URLs one per line; empty for images and anything else.
QString plainTextOfMimeData(const QMimeData* source);

} // namespace vx
