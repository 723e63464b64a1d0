#include "Shared/Updates/Appcast.h"

#include <QXmlStreamReader>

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

    // The element the reader stands on, its text read up to its end.
    AppcastElement readElement(QXmlStreamReader& reader)
    {
        AppcastElement element { reader.namespaceUri().toString(), reader.name().toString(), {}, attributesOf(reader) };
        element.text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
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

    // The enclosures of a delta list, each an update of its own that patches
    // the version its "deltaFrom" names.
    QList<AppcastElement> readDeltaEnclosures(QXmlStreamReader& reader)
    {
        QList<AppcastElement> enclosures;
        while (reader.readNextStartElement()) {
            if (reader.namespaceUri().isEmpty() && reader.name() == u"enclosure")
                enclosures.append(readElement(reader));
            else
                reader.skipCurrentElement();
        }
        return enclosures;
    }

    AppcastItem readItem(QXmlStreamReader& reader)
    {
        AppcastItem item;
        QList<AppcastElement> deltaEnclosures;
        while (reader.readNextStartElement()) {
            if (isUpdater(reader.namespaceUri().toString()) && reader.name() == u"deltas") {
                AppcastElement list { reader.namespaceUri().toString(), reader.name().toString(), {},
                    attributesOf(reader) };
                deltaEnclosures.append(readDeltaEnclosures(reader));
                item.elements.append(list);
            } else {
                item.elements.append(readElement(reader));
            }
        }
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

std::optional<Appcast> Appcast::parse(const QByteArray& bytes, QString* error)
{
    QXmlStreamReader reader(bytes);
    Appcast appcast;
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
        while (reader.readNextStartElement()) {
            if (!reader.namespaceUri().isEmpty() || reader.name() != u"channel") {
                reader.skipCurrentElement();
                continue;
            }
            while (reader.readNextStartElement()) {
                if (reader.namespaceUri().isEmpty() && reader.name() == u"item")
                    appcast.items.append(readItem(reader));
                else
                    reader.skipCurrentElement();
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

} // namespace vx
