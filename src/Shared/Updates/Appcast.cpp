#include "Shared/Updates/Appcast.h"

#include <QPromise>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace vx {

namespace {

    bool isUpdater(const QString& namespaceURI)
    {
        return namespaceURI == Appcast::updaterNamespace;
    }

    QString propertyName(const QString& namespaceURI, const QString& name)
    {
        if (namespaceURI.isEmpty())
            return name;
        if (isUpdater(namespaceURI))
            return Appcast::updaterPrefix + name;
        return u'{' + namespaceURI + u'}' + name;
    }

    QList<AppcastAttribute> attributesOf(const QXmlStreamReader& reader)
    {
        QList<AppcastAttribute> attributes;
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            attributes.append(
                { attribute.namespaceUri().toString(), attribute.name().toString(), attribute.value().toString() });
        return attributes;
    }

    // What one parse has spent of the limits that the reader itself keeps.
    struct ReadBudget {
        int itemElements = 0; // elements met inside the current item
        qint64 keptElements = 0; // items, kept elements and delta copies so far

        bool keep(QXmlStreamReader& reader, qint64 count)
        {
            keptElements += count;
            if (keptElements <= Appcast::kMaximumKeptElements)
                return true;
            reader.raiseError(
                QStringLiteral("the feed holds more than %1 elements").arg(Appcast::kMaximumKeptElements));
            return false;
        }
    };

    bool countItemElement(QXmlStreamReader& reader, int* itemElements)
    {
        if (!itemElements || ++*itemElements <= Appcast::kMaximumElementsPerItem)
            return true;
        reader.raiseError(QStringLiteral("an item holds more than %1 elements").arg(Appcast::kMaximumElementsPerItem));
        return false;
    }

    // Reads on to the end of the element the reader stands on (at `depth`),
    // one token after the other: nesting costs no stack. Counts the
    // descendants into `itemElements` when given, and collects the text of the
    // element and its descendants into `text` when given, as
    // readElementText(IncludeChildElements) would. False once the reader
    // failed or a limit was crossed (the reader then carries the error).
    bool walkElement(QXmlStreamReader& reader, int depth, int* itemElements, QString* text)
    {
        int level = 0;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (depth + level + 1 > Appcast::kMaximumDepth) {
                    reader.raiseError(QStringLiteral("elements nest deeper than %1").arg(Appcast::kMaximumDepth));
                    return false;
                }
                if (!countItemElement(reader, itemElements))
                    return false;
                ++level;
                break;
            case QXmlStreamReader::EndElement:
                if (level == 0)
                    return true;
                --level;
                break;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                if (text)
                    text->append(reader.text());
                break;
            default:
                break;
            }
        }
        return false;
    }

    // The element the reader stands on, its text read up to its end.
    AppcastElement readElement(QXmlStreamReader& reader, int depth, ReadBudget& budget)
    {
        AppcastElement element { reader.namespaceUri().toString(), reader.name().toString(), {}, attributesOf(reader) };
        walkElement(reader, depth, &budget.itemElements, &element.text);
        return element;
    }

    std::optional<QUrl> urlFrom(const std::optional<QString>& text)
    {
        if (!text)
            return std::nullopt;
        const QUrl url(text->trimmed(), QUrl::StrictMode);
        if (!url.isValid() || url.isEmpty())
            return std::nullopt;
        return url;
    }

    const AppcastElement* lastElement(const QList<AppcastElement>& elements, bool updater, const QString& name)
    {
        for (auto it = elements.crbegin(); it != elements.crend(); ++it)
            if (it->name == name && (updater ? isUpdater(it->namespaceURI) : it->namespaceURI.isEmpty()))
                return &*it;
        return nullptr;
    }

    void deriveFields(AppcastItem& item)
    {
        const AppcastElement* enclosure = item.enclosure();
        item.versionString = item.updaterValue(QStringLiteral("version")).value_or(QString());
        item.displayVersionString = item.updaterValue(QStringLiteral("shortVersionString")).value_or(QString());
        if (item.displayVersionString.trimmed().isEmpty())
            item.displayVersionString = item.versionString;
        if (const AppcastElement* title = lastElement(item.elements, false, QStringLiteral("title")))
            item.title = title->text.trimmed();
        if (const AppcastElement* description = lastElement(item.elements, false, QStringLiteral("description")))
            item.itemDescription = description->text;
        item.releaseNotesURL = urlFrom(item.updaterValue(QStringLiteral("releaseNotesLink")));
        if (enclosure) {
            item.fileURL = urlFrom(enclosure->attribute({}, QStringLiteral("url")));
            bool ok = false;
            const qint64 length
                = enclosure->attribute({}, QStringLiteral("length")).value_or(QString()).toLongLong(&ok);
            item.contentLength = ok && length >= 0 ? length : -1;
            item.isDeltaUpdate
                = enclosure->attribute(Appcast::updaterNamespace, QStringLiteral("deltaFrom")).has_value();
        }
        item.isInformationOnlyUpdate
            = lastElement(item.elements, true, QStringLiteral("informationalUpdate")) != nullptr;
        item.isMajorUpgrade = lastElement(item.elements, true, QStringLiteral("majorUpgrade")) != nullptr;

        for (const AppcastElement& element : item.elements) {
            const QString key = propertyName(element.namespaceURI, element.name);
            if (&element == enclosure) {
                QVariantMap attributes;
                for (const AppcastAttribute& attribute : element.attributes)
                    attributes.insert(propertyName(attribute.namespaceURI, attribute.name), attribute.value);
                item.propertyDictionary.insert(key, attributes);
            } else if (!(element.namespaceURI.isEmpty() && element.name == u"enclosure")) {
                item.propertyDictionary.insert(key, element.text);
            }
        }
    }

    // The enclosures of a delta list (at `depth`), each an update of its own
    // that patches the version its "deltaFrom" names.
    QList<AppcastElement> readDeltaEnclosures(QXmlStreamReader& reader, int depth, ReadBudget& budget)
    {
        QList<AppcastElement> enclosures;
        while (reader.readNextStartElement()) {
            if (!countItemElement(reader, &budget.itemElements))
                break;
            if (reader.namespaceUri().isEmpty() && reader.name() == u"enclosure") {
                enclosures.append(readElement(reader, depth + 1, budget));
                if (!budget.keep(reader, 1))
                    break;
            } else {
                walkElement(reader, depth + 1, &budget.itemElements, nullptr);
            }
        }
        return enclosures;
    }

    // The item the reader stands on (at `depth`).
    AppcastItem readItem(QXmlStreamReader& reader, int depth, ReadBudget& budget)
    {
        AppcastItem item;
        budget.itemElements = 0;
        if (!budget.keep(reader, 1))
            return item;
        QList<AppcastElement> deltaEnclosures;
        while (reader.readNextStartElement()) {
            if (depth + 1 > Appcast::kMaximumDepth) {
                reader.raiseError(QStringLiteral("elements nest deeper than %1").arg(Appcast::kMaximumDepth));
                return item;
            }
            if (!countItemElement(reader, &budget.itemElements))
                return item;
            if (isUpdater(reader.namespaceUri().toString()) && reader.name() == u"deltas") {
                AppcastElement list { reader.namespaceUri().toString(), reader.name().toString(), {},
                    attributesOf(reader) };
                deltaEnclosures.append(readDeltaEnclosures(reader, depth + 1, budget));
                item.elements.append(list);
            } else {
                item.elements.append(readElement(reader, depth + 1, budget));
            }
            if (reader.hasError() || !budget.keep(reader, 1))
                return item;
        }
        if (reader.hasError())
            return item;
        // Each delta carries a copy of its item's elements: counted before any is made.
        if (!budget.keep(reader, qint64(deltaEnclosures.size()) * item.elements.size()))
            return item;
        deriveFields(item);
        for (const AppcastElement& enclosure : deltaEnclosures) {
            AppcastItem delta;
            delta.elements = item.elements;
            delta.elements.append(enclosure);
            deriveFields(delta);
            delta.isDeltaUpdate = true;
            item.deltaUpdates.append(delta);
        }
        return item;
    }

    AppcastRefusal refusedFeed(QString reason, bool documentType = false)
    {
        return AppcastRefusal { std::move(reason), documentType };
    }

    // "<!DOCTYPE", "<!ENTITY", "<!ATTLIST" ...: the declaration's keyword, for the refusal.
    AppcastRefusal declarationRefusal(QStringView declaration)
    {
        qsizetype length = 2;
        while (length < declaration.size() && length < 12 && declaration[length].isLetter())
            ++length;
        const QStringView keyword = declaration.first(length);
        if (keyword == u"<!DOCTYPE")
            return refusedFeed(
                QStringLiteral("the feed declares a document type (<!DOCTYPE>), which update feeds never "
                               "carry"),
                true);
        if (keyword == u"<!ENTITY")
            return refusedFeed(
                QStringLiteral("the feed declares an entity (<!ENTITY>), which update feeds never carry"));
        return refusedFeed(
            QStringLiteral("the feed holds a markup declaration (%1), which update feeds never carry").arg(keyword));
    }

    bool isValueQuote(QChar c)
    {
        return c == u'"' || c == u'\'';
    }

    // The XML declaration is the one processing instruction whose quoted
    // values Qt's reader reads as such: a quote left open where a plain scan
    // sees its end means the two would read on differently.
    bool isXMLDeclarationReadAlike(QStringView declaration)
    {
        QChar quote;
        for (const QChar c : declaration) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (isValueQuote(c)) {
                quote = c;
            }
        }
        return quote.isNull();
    }

    // A linear reading of the markup before Qt's reader sees any of it.
    //
    // It refuses every markup declaration ("<!DOCTYPE", "<!ENTITY", ...):
    // Qt's reader works through the declarations of a document type in time
    // that grows with their square, and takes a document type even inside the
    // root element. So the scan has to meet every "<" that the reader would
    // take for markup. It skips only comments, CDATA sections and processing
    // instructions, each up to the first end the reader would take as well,
    // and refuses a "<" inside a tag, which the reader refuses too: a quote
    // can then never hide what comes after it.
    //
    // On the way it counts what Qt's reader would spend quadratic time on
    // before it hands a tag over: the attributes of each start tag and the
    // namespace declarations in scope.
    std::optional<AppcastRefusal> markupRefusal(QStringView text)
    {
        const qsizetype size = text.size();
        // The namespace declarations of each open element, and their sum.
        std::vector<int> declarationsOfOpenElements;
        int declarationsInScope = 0;
        const auto skipPast = [&text](qsizetype from, QStringView end) {
            const qsizetype found = text.indexOf(end, from);
            return found < 0 ? text.size() : found + end.size();
        };
        qsizetype i = 0;
        while (i < size) {
            i = text.indexOf(u'<', i);
            if (i < 0)
                break;
            const QStringView rest = text.sliced(i);
            if (rest.startsWith(u"<!--")) {
                i = skipPast(i + 4, u"-->");
            } else if (rest.startsWith(u"<![CDATA[")) {
                i = skipPast(i + 9, u"]]>");
            } else if (rest.startsWith(u"<!")) {
                return declarationRefusal(rest);
            } else if (rest.startsWith(u"<?")) {
                const qsizetype end = skipPast(i + 2, u"?>");
                const bool declaration = rest.startsWith(u"<?xml") && rest.size() > 5 && rest[5].isSpace();
                if (declaration && !isXMLDeclarationReadAlike(text.sliced(i, end - i)))
                    return refusedFeed(QStringLiteral("the XML declaration leaves a quote open"));
                i = end;
            } else {
                // A tag. In a start tag each "=" outside a quoted value ends an attribute's name.
                const bool endTag = rest.startsWith(u"</");
                int attributes = 0;
                int declarations = 0;
                qsizetype j = i + 1;
                QChar quote;
                for (; j < size; ++j) {
                    const QChar c = text[j];
                    if (c == u'<')
                        return refusedFeed(QStringLiteral("a tag holds a \"<\""));
                    if (!quote.isNull()) {
                        if (c == quote)
                            quote = QChar();
                    } else if (isValueQuote(c)) {
                        quote = c;
                    } else if (c == u'>') {
                        break;
                    } else if (c == u'=' && !endTag) {
                        if (++attributes > Appcast::kMaximumAttributesPerElement)
                            return refusedFeed(QStringLiteral("an element has more than %1 attributes")
                                                   .arg(Appcast::kMaximumAttributesPerElement));
                        qsizetype nameEnd = j;
                        while (nameEnd > i && text[nameEnd - 1].isSpace())
                            --nameEnd;
                        qsizetype nameStart = nameEnd;
                        while (nameStart > i && !text[nameStart - 1].isSpace() && !isValueQuote(text[nameStart - 1]))
                            --nameStart;
                        const QStringView name = text.sliced(nameStart, nameEnd - nameStart);
                        if (name == u"xmlns" || name.startsWith(u"xmlns:"))
                            ++declarations;
                    }
                }
                if (endTag) {
                    if (!declarationsOfOpenElements.empty()) {
                        declarationsInScope -= declarationsOfOpenElements.back();
                        declarationsOfOpenElements.pop_back();
                    }
                } else {
                    if (declarationsInScope + declarations > Appcast::kMaximumNamespaceDeclarations)
                        return refusedFeed(QStringLiteral("more than %1 namespace declarations are in scope")
                                               .arg(Appcast::kMaximumNamespaceDeclarations));
                    const bool empty = j < size && j > i + 1 && text[j - 1] == u'/';
                    if (!empty) {
                        declarationsOfOpenElements.push_back(declarations);
                        declarationsInScope += declarations;
                    }
                }
                i = j + 1;
            }
        }
        return std::nullopt;
    }

    bool fail(QString* error, const QString& reason)
    {
        if (error)
            *error = reason;
        return false;
    }

} // namespace

std::optional<QString> AppcastElement::attribute(const QString& namespaceURI, const QString& name) const
{
    for (const AppcastAttribute& attribute : attributes)
        if (attribute.name == name && attribute.namespaceURI == namespaceURI)
            return attribute.value;
    return std::nullopt;
}

const AppcastElement* AppcastItem::enclosure() const
{
    return lastElement(elements, false, QStringLiteral("enclosure"));
}

std::optional<QString> AppcastItem::updaterValue(const QString& name) const
{
    if (const AppcastElement* enclosure = this->enclosure())
        if (auto value = enclosure->attribute(Appcast::updaterNamespace, name))
            return value;
    if (const AppcastElement* element = lastElement(elements, true, name))
        return element->text.trimmed();
    return std::nullopt;
}

std::optional<QString> Appcast::boundedText(const QByteArray& bytes, AppcastRefusal* refusal)
{
    const auto refuse = [refusal](QString reason) {
        if (refusal)
            *refusal = AppcastRefusal { std::move(reason), false };
        return std::nullopt;
    };
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes, u'<');
    if (!encoding) {
        encoding = QStringConverter::Utf8;
        // The declaration names the encoding of a document without a byte order mark.
        static const QRegularExpression declared(
            QStringLiteral(R"(^<\?xml[^>]*?\sencoding\s*=\s*["']([A-Za-z][A-Za-z0-9._-]*)["'])"));
        const QRegularExpressionMatch match = declared.match(QString::fromLatin1(bytes.left(1024)));
        if (match.hasMatch()) {
            const QString name = match.captured(1);
            encoding = QStringConverter::encodingForName(name.toLatin1().constData());
            if (!encoding)
                return refuse(QStringLiteral("the encoding %1 is not supported").arg(name));
        }
    }
    QStringDecoder decoder(*encoding);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return refuse(QStringLiteral("the feed is not correctly encoded"));
    if (auto refused = markupRefusal(text)) {
        if (refusal)
            *refusal = std::move(*refused);
        return std::nullopt;
    }
    return text;
}

std::optional<Appcast> Appcast::parse(const QByteArray& bytes, QString* error)
{
    AppcastRefusal refusal;
    const std::optional<QString> text = boundedText(bytes, &refusal);
    if (!text) {
        fail(error, refusal.reason);
        return std::nullopt;
    }
    // Read from the decoded text: the reader then keeps to what was checked.
    QXmlStreamReader reader(*text);
    Appcast appcast;
    ReadBudget budget;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            fail(error, QStringLiteral("a document type declaration is not accepted"));
            return std::nullopt;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (sawRoot || !reader.namespaceUri().isEmpty() || reader.name() != u"rss") {
            fail(error, QStringLiteral("the document is not an RSS feed"));
            return std::nullopt;
        }
        sawRoot = true;
        // rss at depth 1, its channels at 2, their items at 3.
        while (reader.readNextStartElement()) {
            if (!reader.namespaceUri().isEmpty() || reader.name() != u"channel") {
                walkElement(reader, 2, nullptr, nullptr);
                continue;
            }
            while (reader.readNextStartElement()) {
                if (reader.namespaceUri().isEmpty() && reader.name() == u"item") {
                    appcast.items.append(readItem(reader, 3, budget));
                } else {
                    walkElement(reader, 3, nullptr, nullptr);
                }
            }
        }
    }
    if (reader.hasError()) {
        fail(error, reader.errorString());
        return std::nullopt;
    }
    if (!sawRoot) {
        fail(error, QStringLiteral("the document is not an RSS feed"));
        return std::nullopt;
    }
    return appcast;
}

QFuture<AppcastParse> Appcast::parseInBackground(QByteArray bytes)
{
    auto promise = std::make_shared<QPromise<AppcastParse>>();
    QFuture<AppcastParse> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, bytes = std::move(bytes)] {
        AppcastParse parsed;
        parsed.appcast = parse(bytes, &parsed.error);
        parsed.thread = QThread::currentThreadId();
        promise->addResult(std::move(parsed));
        promise->finish();
    });
    return future;
}

} // namespace vx
