#include "Shared/UI/Updates/ReleaseNotesMarkup.h"

#include <QTextDocument>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace vx {

namespace {

    // What the notes make of an element, by its name.
    enum class NotesTreatment {
        Keep, // rebuilt as it was (a link only with a web address)
        Boundary, // a block of another kind: its tag goes, its content goes on lines of its own
        Cell, // a table cell: its tag goes, a space stands between its content and the next
        DropWithContent, // scripts, styles, frames...: the tag and everything up to its end tag go
        Drop, // the tag goes, its content stays
    };

    struct NotesElementRule {
        QString name; // lower case; the kept name for aliases of code
        NotesTreatment treatment = NotesTreatment::Drop;
    };

    bool isNotesHeading(QStringView name)
    {
        return name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6';
    }

    // Elements that start a block of their own and close an open paragraph.
    bool isNotesBlock(QStringView name)
    {
        return name == u"p" || isNotesHeading(name) || name == u"ul" || name == u"ol" || name == u"pre";
    }

    bool isNotesList(QStringView name)
    {
        return name == u"ul" || name == u"ol";
    }

    NotesElementRule notesElementRule(const QString& name)
    {
        static const std::array kept { u"p", u"ul", u"ol", u"li", u"pre", u"b", u"strong", u"i", u"em", u"u", u"code",
            u"a", u"br" };
        static const std::array code { u"tt", u"kbd", u"samp", u"var" };
        static const std::array boundaries { u"div", u"table", u"tr", u"blockquote", u"section", u"article", u"header",
            u"footer", u"nav", u"main", u"aside", u"address", u"figure", u"figcaption", u"details", u"summary", u"dl",
            u"dt", u"dd", u"hr", u"center", u"caption", u"form", u"fieldset", u"legend", u"body", u"html", u"thead",
            u"tbody", u"tfoot", u"menu", u"dir", u"hgroup", u"listing" };
        static const std::array cells { u"td", u"th" };
        static const std::array dropped { u"script", u"style", u"template", u"title", u"textarea", u"xmp", u"iframe",
            u"noembed", u"noframes", u"noscript", u"object", u"svg", u"math", u"select", u"plaintext", u"frameset",
            u"audio", u"video", u"canvas" };
        const auto in = [&name](const auto& names) {
            return std::any_of(names.begin(), names.end(), [&name](const char16_t* each) { return name == each; });
        };
        if (in(kept) || isNotesHeading(name))
            return { name, NotesTreatment::Keep };
        if (in(code))
            return { QStringLiteral("code"), NotesTreatment::Keep };
        if (in(boundaries))
            return { name, NotesTreatment::Boundary };
        if (in(cells))
            return { name, NotesTreatment::Cell };
        if (in(dropped))
            return { name, NotesTreatment::DropWithContent };
        return { name, NotesTreatment::Drop };
    }

    // --- Entities ---

    struct NotesEntity {
        const char16_t* name;
        char32_t character;
    };

    constexpr NotesEntity kNotesEntities[] = { { u"amp", U'&' }, { u"lt", U'<' }, { u"gt", U'>' }, { u"quot", U'"' },
        { u"apos", U'\'' }, { u"nbsp", U'\u00a0' }, { u"ndash", U'\u2013' }, { u"mdash", U'\u2014' },
        { u"hellip", U'\u2026' }, { u"lsquo", U'\u2018' }, { u"rsquo", U'\u2019' }, { u"ldquo", U'\u201c' },
        { u"rdquo", U'\u201d' }, { u"laquo", U'\u00ab' }, { u"raquo", U'\u00bb' }, { u"bull", U'\u2022' },
        { u"middot", U'\u00b7' }, { u"copy", U'\u00a9' }, { u"reg", U'\u00ae' }, { u"trade", U'\u2122' },
        { u"times", U'\u00d7' }, { u"rarr", U'\u2192' }, { u"larr", U'\u2190' }, { u"deg", U'\u00b0' },
        { u"euro", U'\u20ac' }, { u"shy", U'\u00ad' } };

    bool isNotesLetter(QChar c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    }

    bool isNotesDigit(QChar c)
    {
        return c >= u'0' && c <= u'9';
    }

    bool isEntityNameCharacter(QChar c)
    {
        return isNotesLetter(c) || isNotesDigit(c);
    }

    // A character reference at the start of `text` ("&amp;", "&#233;",
    // "&#x1F600;", "&eacute;"): its length, and the character when it is
    // numeric or one of the common names above. Looks no further than a
    // reference can be long.
    struct NotesReference {
        qsizetype length = 0;
        std::optional<char32_t> character; // none: a name left to the rich-text reader
    };

    std::optional<NotesReference> notesReferenceAt(QStringView text)
    {
        constexpr qsizetype kLongest = 34; // "&" + 32 + ";"
        const qsizetype end = text.left(kLongest).indexOf(u';');
        if (end < 2)
            return std::nullopt;
        const QStringView body = text.sliced(1, end - 1);
        if (body.startsWith(u'#')) {
            const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
            const QStringView digits = body.sliced(hex ? 2 : 1);
            if (digits.isEmpty() || digits.size() > 8)
                return std::nullopt;
            for (const QChar c : digits) {
                if (!(isNotesDigit(c) || (hex && QStringView(u"abcdefABCDEF").contains(c))))
                    return std::nullopt;
            }
            const uint value = digits.toUInt(nullptr, hex ? 16 : 10);
            const bool valid = value != 0 && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff);
            return NotesReference { end + 1, valid ? char32_t(value) : U'\ufffd' };
        }
        if (!std::all_of(body.begin(), body.end(), isEntityNameCharacter))
            return std::nullopt;
        for (const NotesEntity& entity : kNotesEntities) {
            if (body == QStringView(entity.name))
                return NotesReference { end + 1, entity.character };
        }
        return NotesReference { end + 1, std::nullopt };
    }

    // Reads `raw` text of the markup: `literal` gets each run of characters
    // (references decoded), `reference` each reference by a name it does
    // not know, as written.
    template <typename Literal, typename Reference>
    void readNotesText(QStringView raw, Literal literal, Reference reference)
    {
        qsizetype i = 0;
        while (i < raw.size()) {
            const qsizetype amp = raw.indexOf(u'&', i);
            if (amp < 0) {
                literal(raw.sliced(i));
                return;
            }
            literal(raw.sliced(i, amp - i));
            const std::optional<NotesReference> found = notesReferenceAt(raw.sliced(amp));
            if (!found) {
                literal(u"&");
                i = amp + 1;
                continue;
            }
            if (found->character) {
                const char32_t character[] = { *found->character };
                literal(QString::fromUcs4(character, 1));
            } else {
                reference(raw.sliced(amp, found->length));
            }
            i = amp + found->length;
        }
    }

    // The text with the references it knows decoded; others stay as written.
    QString decodedNotesText(QStringView raw)
    {
        QString decoded;
        const auto append = [&decoded](QStringView text) { decoded += text; };
        readNotesText(raw, append, append);
        return decoded;
    }

    // --- Tags ---

    bool isTagNameCharacter(QChar c)
    {
        return isNotesLetter(c) || isNotesDigit(c) || c == u'-' || c == u':' || c == u'_';
    }

    qsizetype skipPastText(QStringView markup, qsizetype from, QStringView end)
    {
        const qsizetype found = markup.indexOf(end, from);
        return found < 0 ? markup.size() : found + end.size();
    }

    // Reads the attributes of a tag from `i` (just past its name) on, and
    // returns the index past the tag's ">" (or the end). Puts the first
    // "href" into `href` when asked for.
    qsizetype readTagAttributes(QStringView markup, qsizetype i, std::optional<QString>* href)
    {
        const qsizetype n = markup.size();
        while (i < n) {
            const QChar c = markup[i];
            if (c == u'>')
                return i + 1;
            if (c.isSpace() || c == u'/' || c == u'=') {
                ++i;
                continue;
            }
            const qsizetype nameStart = i;
            while (i < n && !markup[i].isSpace() && markup[i] != u'>' && markup[i] != u'=' && markup[i] != u'/')
                ++i;
            const QStringView name = markup.sliced(nameStart, i - nameStart);
            qsizetype k = i;
            while (k < n && markup[k].isSpace())
                ++k;
            if (k >= n || markup[k] != u'=')
                continue;
            ++k;
            while (k < n && markup[k].isSpace())
                ++k;
            qsizetype valueStart = k;
            qsizetype valueEnd = k;
            if (k < n && (markup[k] == u'"' || markup[k] == u'\'')) {
                valueStart = k + 1;
                valueEnd = markup.indexOf(markup[k], valueStart);
                if (valueEnd < 0)
                    valueEnd = n;
                i = std::min(valueEnd + 1, n);
            } else {
                while (k < n && !markup[k].isSpace() && markup[k] != u'>')
                    ++k;
                valueEnd = k;
                i = k;
            }
            if (href && !*href && name.compare(u"href", Qt::CaseInsensitive) == 0)
                *href = decodedNotesText(markup.sliced(valueStart, valueEnd - valueStart));
        }
        return n;
    }

    constexpr QStringView kBullet = u"\u2022 ";

    // Builds the notes from the elements and text met, both as rich text of
    // the subset and as plain text, the first until a limit is passed.
    class ReleaseNotesWriter {
    public:
        // Text as the markup holds it, references undecoded.
        void text(QStringView raw)
        {
            appendPlain(decodedNotesText(raw));
            if (richAbandoned_ || richShortened_)
                return;
            const qsizetype room = ReleaseNotesMarkup::kMaximumTextLength - richLength_;
            if (raw.size() > room) {
                raw = raw.first(room);
                richShortened_ = true;
            }
            richLength_ += raw.size();
            readNotesText(
                raw,
                [this](QStringView literal) {
                    if (!literal.trimmed().isEmpty()) {
                        flushRichBreak();
                        richLineHasText_ = true;
                    }
                    html_ += literal.toString().toHtmlEscaped();
                },
                // A name of the rich-text reader's own ("&eacute;"): it stays
                // for the reader to decode, and can be no markup.
                [this](QStringView reference) {
                    flushRichBreak();
                    richLineHasText_ = true;
                    html_ += reference;
                });
        }

        void start(const NotesElementRule& rule, const std::optional<QString>& href)
        {
            switch (rule.treatment) {
            case NotesTreatment::Keep:
                if (rule.name == u"a" && !(href && ReleaseNotesMarkup::isWebLink(QUrl(href->trimmed()))))
                    return;
                startPlain(rule.name);
                startRich(rule.name, href);
                return;
            case NotesTreatment::Boundary:
                plainBreak();
                richBreakPending_ = richLineHasText_;
                return;
            case NotesTreatment::Cell:
                plainSpacePending_ = true;
                if (!richAbandoned_ && !richShortened_ && richLineHasText_ && !richBreakPending_)
                    html_ += u' ';
                return;
            case NotesTreatment::DropWithContent:
            case NotesTreatment::Drop:
                return;
            }
        }

        void end(const NotesElementRule& rule)
        {
            switch (rule.treatment) {
            case NotesTreatment::Keep:
                endPlain(rule.name);
                endRich(rule.name);
                return;
            case NotesTreatment::Boundary:
                start(rule, std::nullopt);
                return;
            case NotesTreatment::Cell:
            case NotesTreatment::DropWithContent:
            case NotesTreatment::Drop:
                return;
            }
        }

        // Nothing further can change the notes.
        bool isFull() const { return richAbandoned_ ? plainShortened_ : richShortened_; }

        ReleaseNotesMarkup finish()
        {
            if (!richAbandoned_) {
                if (richShortened_)
                    html_ += u'\u2026';
                closeRichDownTo(0);
                return { ReleaseNotesMarkup::Format::RichText, html_, richShortened_ };
            }
            while (!plain_.isEmpty() && plain_.back().isSpace() && plain_.back() != u'\u00a0')
                plain_.chop(1);
            if (plainShortened_)
                plain_ += u'\u2026';
            return { ReleaseNotesMarkup::Format::PlainText, plain_, plainShortened_ };
        }

    private:
        // --- Rich text ---

        template <typename Matches> qsizetype innermostOpen(Matches matches) const
        {
            for (qsizetype i = qsizetype(open_.size()) - 1; i >= 0; --i) {
                if (matches(open_[size_t(i)]))
                    return i;
            }
            return -1;
        }

        void closeRichDownTo(qsizetype depth)
        {
            while (qsizetype(open_.size()) > depth) {
                html_ += QStringLiteral("</") + open_.back() + u'>';
                open_.pop_back();
            }
        }

        // One more element: false once a limit is passed, which ends the rich text.
        bool countRichElement(qsizetype depthAfter)
        {
            if (++elements_ > ReleaseNotesMarkup::kMaximumElements || depthAfter > ReleaseNotesMarkup::kMaximumDepth)
                richAbandoned_ = true;
            return !richAbandoned_;
        }

        void flushRichBreak()
        {
            if (!richBreakPending_)
                return;
            richBreakPending_ = false;
            if (countRichElement(qsizetype(open_.size()))) {
                html_ += QStringLiteral("<br>");
                richLineHasText_ = false;
            }
        }

        void openRich(const QString& name, const QString& attributes = {})
        {
            if (!countRichElement(qsizetype(open_.size()) + 1))
                return;
            html_ += u'<' + name + attributes + u'>';
            open_.push_back(name);
        }

        void startRich(const QString& name, const std::optional<QString>& href)
        {
            if (richAbandoned_ || richShortened_)
                return;
            if (name == u"br") {
                richBreakPending_ = false;
                if (countRichElement(qsizetype(open_.size()))) {
                    html_ += QStringLiteral("<br>");
                    richLineHasText_ = false;
                }
                return;
            }
            // As HTML reads them: a block closes an open paragraph or
            // heading, an item the item open in its list, a link an open link.
            if (isNotesBlock(name)) {
                const qsizetype paragraph
                    = innermostOpen([](const QString& open) { return open == u"p" || isNotesHeading(open); });
                if (paragraph >= 0)
                    closeRichDownTo(paragraph);
                richBreakPending_ = false;
                richLineHasText_ = false;
            } else {
                flushRichBreak();
            }
            if (name == u"li") {
                const qsizetype item
                    = innermostOpen([](const QString& open) { return open == u"li" || isNotesList(open); });
                if (item >= 0 && open_[size_t(item)] == u"li")
                    closeRichDownTo(item);
                // An item outside any list gets one, which is a block of its own.
                if (innermostOpen([](const QString& open) { return isNotesList(open); }) < 0)
                    startRich(QStringLiteral("ul"), std::nullopt);
                richLineHasText_ = false;
            }
            if (name == u"a") {
                const qsizetype link = innermostOpen([](const QString& open) { return open == u"a"; });
                if (link >= 0)
                    closeRichDownTo(link);
                const QString address = QUrl(href->trimmed()).toString(QUrl::FullyEncoded);
                openRich(name, QStringLiteral(" href=\"") + address.toHtmlEscaped() + u'"');
                return;
            }
            openRich(name);
        }

        void endRich(const QString& name)
        {
            if (richAbandoned_ || richShortened_)
                return;
            const qsizetype at = innermostOpen([&name](const QString& open) { return open == name; });
            if (at < 0)
                return;
            closeRichDownTo(at);
            if (isNotesBlock(name) || name == u"li") {
                richBreakPending_ = false;
                richLineHasText_ = false;
            }
        }

        // --- Plain text ---

        void appendPlainText(QStringView text)
        {
            if (plainShortened_)
                return;
            const qsizetype room = ReleaseNotesMarkup::kMaximumTextLength - plain_.size();
            if (text.size() > room) {
                text = text.first(room);
                plainShortened_ = true;
            }
            plain_ += text;
        }

        // A line holding only an item's bullet counts as empty: items nested
        // without text of their own then share one bullet.
        bool plainLineHasText() const
        {
            return !plain_.isEmpty() && plain_.back() != u'\n' && !plain_.endsWith(kBullet);
        }

        void plainBreak()
        {
            plainSpacePending_ = false;
            if (plainLineHasText())
                appendPlainText(u"\n");
        }

        void appendPlain(QStringView decoded)
        {
            if (plainPreformatted_ > 0) {
                appendPlainText(decoded);
                return;
            }
            qsizetype i = 0;
            while (i < decoded.size() && !plainShortened_) {
                if (decoded[i].isSpace()) {
                    plainSpacePending_ = plainSpacePending_ || plainLineHasText();
                    ++i;
                    continue;
                }
                qsizetype word = i;
                while (word < decoded.size() && !decoded[word].isSpace())
                    ++word;
                if (plainSpacePending_ && plainLineHasText() && plain_.back() != u' ')
                    appendPlainText(u" ");
                plainSpacePending_ = false;
                appendPlainText(decoded.sliced(i, word - i));
                i = word;
            }
        }

        void startPlain(const QString& name)
        {
            if (name == u"br") {
                plainSpacePending_ = false;
                appendPlainText(u"\n");
            } else if (name == u"li") {
                plainBreak();
                if (!plain_.endsWith(kBullet))
                    appendPlainText(kBullet);
            } else if (isNotesBlock(name)) {
                plainBreak();
                plainPreformatted_ += name == u"pre" ? 1 : 0;
            }
        }

        void endPlain(const QString& name)
        {
            if (isNotesBlock(name) || name == u"li")
                plainBreak();
            if (name == u"pre" && plainPreformatted_ > 0)
                --plainPreformatted_;
        }

        QString html_;
        std::vector<QString> open_; // the kept elements open, outermost first
        int elements_ = 0;
        qsizetype richLength_ = 0;
        bool richAbandoned_ = false; // a limit was passed: the notes are plain text
        bool richShortened_ = false;
        bool richLineHasText_ = false;
        bool richBreakPending_ = false; // a block without a tag of its own ended

        QString plain_;
        bool plainShortened_ = false;
        bool plainSpacePending_ = false;
        int plainPreformatted_ = 0;
    };

} // namespace

bool ReleaseNotesMarkup::isWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http");
}

ReleaseNotesMarkup ReleaseNotesMarkup::fromDescription(const QString& description)
{
    if (Qt::mightBeRichText(description))
        return fromMarkup(description);
    if (description.size() <= kMaximumTextLength)
        return { Format::PlainText, description, false };
    return { Format::PlainText, description.left(kMaximumTextLength) + u'\u2026', true };
}

ReleaseNotesMarkup ReleaseNotesMarkup::fromMarkup(QStringView markup)
{
    ReleaseNotesWriter writer;
    const qsizetype n = markup.size();
    qsizetype i = 0;
    while (i < n && !writer.isFull()) {
        qsizetype tag = markup.indexOf(u'<', i);
        if (tag < 0)
            tag = n;
        if (tag > i)
            writer.text(markup.sliced(i, tag - i));
        if (tag >= n)
            break;
        i = tag;
        const QStringView rest = markup.sliced(i);
        if (rest.startsWith(u"<!--")) {
            i = skipPastText(markup, i + 4, u"-->");
            continue;
        }
        if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            i = skipPastText(markup, i + 2, u">");
            continue;
        }
        const bool closing = rest.startsWith(u"</");
        const qsizetype nameStart = i + (closing ? 2 : 1);
        if (nameStart >= n || !isNotesLetter(markup[nameStart])) {
            // "</" before anything but a name is no tag for HTML either; a
            // "<" before anything but a name or "/" is text.
            if (closing) {
                i = skipPastText(markup, i + 2, u">");
            } else {
                writer.text(u"<");
                ++i;
            }
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < n && isTagNameCharacter(markup[nameEnd]))
            ++nameEnd;
        const NotesElementRule rule
            = notesElementRule(markup.sliced(nameStart, nameEnd - nameStart).toString().toLower());
        std::optional<QString> href;
        i = readTagAttributes(markup, nameEnd, !closing && rule.name == u"a" ? &href : nullptr);
        if (closing) {
            writer.end(rule);
        } else if (rule.treatment == NotesTreatment::DropWithContent) {
            // Its content up to its end tag, read as raw text the way HTML reads these.
            const QString endTagText = QStringLiteral("</") + rule.name;
            const qsizetype endTag = markup.indexOf(endTagText, i, Qt::CaseInsensitive);
            i = endTag < 0 ? n : endTag;
        } else {
            writer.start(rule, href);
        }
    }
    return writer.finish();
}

} // namespace vx
