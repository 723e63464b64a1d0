#pragma once

#include <QByteArray>
#include <QFuture>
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

struct Appcast;
struct AppcastParse;

// Why a feed was refused before it was parsed.
struct AppcastRefusal {
    QString reason;
    bool documentType = false; // the feed declares a document type
};

// A parsed update feed. Reading refuses what a feed never needs: a document
// type declaration (and with it every entity), an encoding the reader does not
// know, and shapes far past any real feed that would cost the reader time or
// stack out of proportion to the bytes (see the limits below). Pure; any thread.
struct Appcast {
    // The namespace of the updater's own fields and its prefix in property names.
    static inline const QString updaterNamespace = QStringLiteral("https://xmlns.vendrel.example/update-feed/1");
    static inline const QString updaterPrefix = QStringLiteral("vx:");
    // How the signature of the feed itself was checked: 0 not checked (feeds
    // carry none), 1 valid, 2 failed.
    static constexpr int signingValidationNotChecked = 0;
    static constexpr int signingValidationFailed = 2;

    // Far above any real feed. Qt's reader checks a tag's attributes for
    // duplicates pairwise, and looks a prefix up through every namespace
    // declaration in scope, so both are bounded before it sees the text.
    static constexpr int kMaximumAttributesPerElement = 128;
    static constexpr int kMaximumNamespaceDeclarations = 64; // in scope at once
    static constexpr int kMaximumDepth = 128; // nesting of elements, the root counting 1
    static constexpr int kMaximumElementsPerItem = 10'000; // an item's descendants
    // Items, their kept elements and the copies each delta update makes of its
    // item's elements, together: what the parsed feed holds in memory.
    static constexpr int kMaximumKeptElements = 200'000;

    QList<AppcastItem> items; // /rss/channel/item in document order
    int signingValidationStatus = signingValidationNotChecked;

    // None, with the reason in `error`, for malformed XML, a document type
    // declaration, or a document that is not <rss><channel>...
    static std::optional<Appcast> parse(const QByteArray& bytes, QString* error = nullptr);
    // parse() on the shared thread pool, so a large feed never holds up the
    // main thread.
    static QFuture<AppcastParse> parseInBackground(QByteArray bytes);

    // The characters of a feed as the reader sees them: decoded by its byte
    // order mark, its UTF-16/32 shape or its declared encoding (UTF-8 by
    // default), and checked in one linear pass against the attribute and
    // namespace limits and for markup declarations (a document type, an
    // entity), which are refused before any XML reader sees them. None, with
    // the reason in `refusal`, for bytes that do not decode, break a limit or
    // declare anything.
    static std::optional<QString> boundedText(const QByteArray& bytes, AppcastRefusal* refusal = nullptr);
};

struct AppcastParse {
    std::optional<Appcast> appcast;
    QString error; // why it was refused
    Qt::HANDLE thread = nullptr; // the thread that parsed it
};

} // namespace vx
