#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace vx {

// One attribute or child element of an appcast item as the feed wrote it.
struct AppcastAttribute {
    QString namespaceURI; // empty outside any namespace
    QString name; // local name
    QString value;

    friend bool operator==(const AppcastAttribute&, const AppcastAttribute&) = default;
};

struct AppcastElement {
    QString namespaceURI;
    QString name; // local name
    QString text; // the element's text with its descendants' text, as written
    QList<AppcastAttribute> attributes;

    // The attribute of that local name in that namespace, if any.
    std::optional<QString> attribute(const QString& namespaceURI, const QString& name) const;

    friend bool operator==(const AppcastElement&, const AppcastElement&) = default;
};

// One offered update of a feed: an RSS item with its enclosure (the archive)
// and the updater's own fields in the updater's namespace.
struct AppcastItem {
    // Child elements of the item in document order; nested delta lists keep
    // their enclosures in `deltaUpdates`, not here.
    QList<AppcastElement> elements;

    QString title;
    QString versionString; // the build: the enclosure's or else the item's "version"
    QString displayVersionString; // the marketing version: "shortVersionString", else the build
    std::optional<QUrl> fileURL; // the last enclosure's "url", when it parses
    qint64 contentLength = -1; // the last enclosure's "length", -1 when absent or not a number
    std::optional<QUrl> releaseNotesURL; // "releaseNotesLink"
    QString itemDescription; // "description", as written (HTML or text)

    // The item's fields by name, updater fields as "vx:<name>"; the last
    // enclosure as "enclosure", a map of its attributes under the same names.
    QVariantMap propertyDictionary;

    bool isDeltaUpdate = false; // the enclosure names a version it patches
    QList<AppcastItem> deltaUpdates; // the enclosures of the item's delta list
    bool isInformationOnlyUpdate = false; // offers no archive, only information
    bool isMajorUpgrade = false;
    // How the feed's own signature was checked (Appcast's signingValidation
    // values): the same for every item of one feed.
    int signingValidationStatus = 0;

    // The last child element of the item with this local name in the updater's
    // namespace, or the enclosure's attribute of that name: the enclosure first.
    std::optional<QString> updaterValue(const QString& name) const;
    // The updater's "no update" answer: an item without any element.
    static AppcastItem empty() { return {}; }
    bool isEmpty() const { return elements.isEmpty(); }
    const AppcastElement* enclosure() const; // the last "enclosure" child, if any

    friend bool operator==(const AppcastItem&, const AppcastItem&) = default;
};

// A parsed update feed. Reading refuses what a feed never needs: a document
// type declaration (and with it every entity), processing instructions before
// the root aside. Pure; any thread.
struct Appcast {
    // The namespace of the updater's own fields and its prefix in property names.
    static inline const QString updaterNamespace = QStringLiteral("https://xmlns.vendrel.example/update-feed/1");
    static inline const QString updaterPrefix = QStringLiteral("vx:");
    // How the signature of the feed itself was checked: 0 not checked (feeds
    // carry none), 1 valid, 2 failed.
    static constexpr int signingValidationNotChecked = 0;
    static constexpr int signingValidationFailed = 2;

    QList<AppcastItem> items; // /rss/channel/item in document order
    int signingValidationStatus = signingValidationNotChecked;

    // None, with the reason in `error`, for malformed XML, a document type
    // declaration, or a document that is not <rss><channel>...
    static std::optional<Appcast> parse(const QByteArray& bytes, QString* error = nullptr);
};

} // namespace vx
