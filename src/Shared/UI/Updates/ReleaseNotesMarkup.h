#pragma once

#include <QString>
#include <QUrl>

namespace vx {

// The release notes of an offered update as the prompt shows them.
//
// A feed's description is outside markup, and Qt's rich-text layout spends
// time out of all proportion to the bytes on some shapes (nested tables grow
// it exponentially; thousands of them crash it), on the main thread. So the
// notes are rebuilt from a small subset: paragraphs, headings, lists,
// emphasis, code, line breaks and links to web pages, with no attribute but a
// link's address. Tables, images, styles, frames and everything else lose
// their tags and keep their text (block elements on lines of their own);
// scripts, styles, frames and the like lose their content too. Notes that
// nest deeper or hold more elements than the limits below are shown as plain
// text, and text past its limit is left out behind an ellipsis. Entities are
// decoded; what is rebuilt is escaped again.
//
// Pure; any thread.
struct ReleaseNotesMarkup {
    enum class Format { RichText, PlainText };

    static constexpr int kMaximumDepth = 16; // elements open at once
    static constexpr int kMaximumElements = 2'000; // elements in all
    static constexpr int kMaximumTextLength = 32'768; // characters shown

    Format format = Format::PlainText;
    QString text; // HTML of the subset, or plain text
    bool shortened = false; // text past the limit was left out

    // The notes of a description: read as markup when Qt would take it for
    // rich text (Qt::mightBeRichText), else shown as the plain text it is.
    static ReleaseNotesMarkup fromDescription(const QString& description);
    // The description read as markup, whatever it looks like.
    static ReleaseNotesMarkup fromMarkup(QStringView markup);

    // Whether a link may be kept and opened: http or https with a host.
    static bool isWebLink(const QUrl& url);

    friend bool operator==(const ReleaseNotesMarkup&, const ReleaseNotesMarkup&) = default;
};

} // namespace vx
