/*
 * Takes a drop as a list of providers, tries a fixed order of representations on each one, and
 * hands the result on as a file path or a magnet link through the callbacks in `actions_`.
 * handleDrop counts the usable providers and either runs processDroppedProviders at once or puts
 * it in a closure behind the import-limit question. Torrent bytes are first written to a private
 * copy, while URLs and text end as a file path or in submitDroppedMagnetLinks. The deferred flag
 * is set at entry and passed down; text with several links can still turn it on. releaseCopy and
 * sweepStaleCopies delete the copies later.
 */
#include "App/MainWindow/TorrentDropImport.h"

#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Logging/LogManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[AddTorrent][UI]");
    const QString kImportedTorrentsFolderName = QStringLiteral("ImportedTorrents");
    const QString kDroppedTorrentName = QStringLiteral("Dropped Torrent.torrent");
    constexpr qint64 kStaleCopyAgeSeconds = 24 * 60 * 60;

    constexpr QFileDevice::Permissions kOwnerOnlyFolder
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    bool hasFileURL(const TorrentDropProvider& provider)
    {
        return provider.url && provider.url->isLocalFile();
    }
    bool hasURL(const TorrentDropProvider& provider)
    {
        return provider.url.has_value();
    }

    // Returns the first match in the order the provider lists its types, so the source's own order
    // decides between two types of the same kind.
    std::optional<QString> firstType(const TorrentDropProvider& provider, bool (*matches)(const QString&))
    {
        for (const QString& type : provider.typeIdentifiers) {
            if (matches(type))
                return type;
        }
        return std::nullopt;
    }

    // Lower-cases a temporary only, so "Show.TORRENT" matches and the caller still holds the name
    // in its original case.
    bool endsWithTorrentExtension(const QString& name)
    {
        return name.toLower().endsWith(QLatin1String(".torrent"));
    }

    // Some sources hand text with a trailing NUL; it is no part of the text.
    QString withoutTrailingNul(QString text)
    {
        while (text.endsWith(QChar(u'\0')))
            text.chop(1);
        return text;
    }

} // namespace

// Only stores its arguments. The folder under the data root is not created here but by the first
// copy that is written.
TorrentDropImport::TorrentDropImport(QString dataRootPath, Actions actions)
    : dataRootPath_(std::move(dataRootPath))
    , actions_(std::move(actions))
{
}

// --- entry and batch limit ---------------------------------------------------------------

bool TorrentDropImport::handleDrop(const QMimeData& mimeData)
{
    return handleDrop(TorrentDropProvider::fromMimeData(mimeData));
}

// Returns true on every path, also for an empty list or a drop that waits for an answer. The
// result therefore does not tell whether anything was imported.
bool TorrentDropImport::handleDrop(const QList<TorrentDropProvider>& providers)
{
    if (providers.isEmpty()) {
        LogManager::warning(kTag + QStringLiteral(" No drag-and-drop provider was available"), LogCategory::Ui);
        showUnsupportedFile();
        return true;
    }
    // Every dropped item counts here, usable or not: several items open their
    // confirmations one after another, never on top of the sheet.
    const bool forceDeferredPresentation = isAddSheetShowing() || providers.size() > 1;
    // Only usable providers count against the limit. With 10 usable and 3 unusable ones the drop
    // runs without a question; with 11 usable ones it asks first.
    const auto usableCount = std::count_if(providers.begin(), providers.end(), &TorrentDropImport::isUsable);
    if (usableCount <= batchLimit) {
        processDroppedProviders(providers, forceDeferredPresentation);
        return true;
    }
    LogManager::info(kTag + QStringLiteral(" dropped import batch limited count=") + QString::number(usableCount)
            + QStringLiteral(" submitted=") + QString::number(batchLimit),
        LogCategory::Ui);
    // The closure may run long after this call has returned, so it captures the shortened list and
    // the flag by value. The providers carry their bytes with them, so the mime data is no longer
    // needed by then.
    const QList<TorrentDropProvider> limited = limitedDropProviders(providers);
    presentImportLimitAlert(
        [this, limited, forceDeferredPresentation] { processDroppedProviders(limited, forceDeferredPresentation); });
    return true;
}

// Must accept exactly what the chain in processDroppedProviders handles. A rule added in only one
// place would either count items that are then skipped, or show the unsupported alert for items
// that were imported. It looks at types, URL and name only; a usable provider can still fail when
// its content is read.
bool TorrentDropImport::isUsable(const TorrentDropProvider& provider)
{
    using namespace TorrentDropTypes;
    return droppedTorrentTypeIdentifier(provider) || hasFileURL(provider) || hasURL(provider)
        || firstType(provider, &isPlainText) || firstType(provider, &isOtherText) || firstType(provider, &isHTML);
}

// Unusable providers are kept and take no place in the limit. From 12 usable and 2 unusable
// providers, 12 come back: the first 10 usable ones and both unusable ones.
QList<TorrentDropProvider> TorrentDropImport::limitedDropProviders(const QList<TorrentDropProvider>& providers)
{
    QList<TorrentDropProvider> limited;
    int usable = 0;
    for (const TorrentDropProvider& provider : providers) {
        if (!isUsable(provider)) {
            limited.append(provider);
        } else if (usable < batchLimit) {
            ++usable;
            limited.append(provider);
        }
    }
    return limited;
}

// --- dispatch ------------------------------------------------------------------------------

std::optional<QString> TorrentDropImport::droppedTorrentTypeIdentifier(const TorrentDropProvider& provider)
{
    // The exact type wins over the looser matches below, wherever it stands in the provider's
    // list.
    if (provider.typeIdentifiers.contains(TorrentDropTypes::torrentContent))
        return TorrentDropTypes::torrentContent;
    for (const QString& type : provider.typeIdentifiers) {
        if (type.toLower().contains(QLatin1String("torrent")))
            return type;
    }
    // Generic data says nothing about its content, so it counts as a torrent only together with a
    // suggested name such as "movie.torrent". The same data under the name "movie.zip" is not
    // taken.
    if (endsWithTorrentExtension(provider.suggestedName) && provider.typeIdentifiers.contains(TorrentDropTypes::data))
        return TorrentDropTypes::data;
    return std::nullopt;
}

// Each provider takes the first branch that fits, so one item offered in several forms is imported
// once. Torrent data goes before a URL, and plain text before other text and HTML. Moving a branch
// changes which form of an item is used.
bool TorrentDropImport::processDroppedProviders(
    const QList<TorrentDropProvider>& providers, bool forceDeferredPresentation)
{
    using namespace TorrentDropTypes;
    for (const TorrentDropProvider& provider : providers) {
        if (const auto torrentType = droppedTorrentTypeIdentifier(provider)) {
            loadDroppedTorrentData(provider, *torrentType, forceDeferredPresentation);
        } else if (hasFileURL(provider)) {
            handleDroppedFileURL(*provider.url, forceDeferredPresentation);
        } else if (hasURL(provider)) {
            handleDroppedURL(*provider.url, forceDeferredPresentation);
        } else if (const auto plain = firstType(provider, &isPlainText)) {
            loadDroppedText(provider, *plain, forceDeferredPresentation);
        } else if (const auto text = firstType(provider, &isOtherText)) {
            loadDroppedText(provider, *text, forceDeferredPresentation);
        } else if (const auto html = firstType(provider, &isHTML)) {
            loadDroppedText(provider, *html, forceDeferredPresentation);
        }
        // A provider no rule matches is skipped; the others still run.
    }
    // The alert for unmatched types appears once per drop, and only if no provider was usable. In
    // a mixed drop the unusable ones are passed over without an alert. Failures while loading a
    // usable provider show their own alert from the load methods.
    if (std::none_of(providers.begin(), providers.end(), &TorrentDropImport::isUsable)) {
        QStringList identifiers;
        for (const TorrentDropProvider& provider : providers)
            identifiers += provider.typeIdentifiers;
        LogManager::warning(kTag
                + QStringLiteral(" dropped providers did not include a supported torrent import type identifiers=")
                + identifiers.join(QLatin1Char(',')),
            LogCategory::Ui);
        showUnsupportedFile();
    }
    return true;
}

// --- torrent data --------------------------------------------------------------------------

void TorrentDropImport::loadDroppedTorrentData(
    const TorrentDropProvider& provider, const QString& typeIdentifier, bool forceDeferredPresentation)
{
    // Missing bytes and a failed copy both end in the unreadable-torrent alert, and neither is
    // recorded as a drop. Only a finished copy reaches the analytics call and the preparation
    // queue.
    const std::optional<QByteArray> bytes = provider.dataFor(typeIdentifier);
    if (!bytes) {
        LogManager::warning(
            kTag + QStringLiteral(" could not resolve dropped torrent file representation"), LogCategory::Ui);
        showUnreadableTorrent();
        return;
    }
    QString error;
    const std::optional<QString> copy = copyDroppedTorrentData(*bytes, provider.suggestedName, &error);
    if (!copy) {
        LogManager::error(
            kTag + QStringLiteral(" dropped torrent file representation copy failed error=") + error, LogCategory::Ui);
        showUnreadableTorrent();
        return;
    }
    LogManager::debug(
        kTag + QStringLiteral(" dropped torrent file representation path=") + *copy, LogCategory::Torrent);
    recordTorrentDrop();
    if (actions_.enqueueFilePreparation)
        actions_.enqueueFilePreparation(*copy, forceDeferredPresentation);
}

QString TorrentDropImport::importedTorrentsFolder() const
{
    return QDir(dataRootPath_).filePath(kImportedTorrentsFolderName);
}

// The result always ends in ".torrent" in some case, which the shortening below relies on when it
// cuts off the last 8 characters. Replacing "/" keeps the name a single path component, so it
// cannot lead into another folder.
QString TorrentDropImport::copyFileName(const QString& suggestedName)
{
    QString name = endsWithTorrentExtension(suggestedName) ? suggestedName : kDroppedTorrentName;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // File names stop at 255 bytes; with the UUID prefix a long suggested name
    // would make the copy fail, so its stem is shortened and the extension kept.
    constexpr qsizetype kMaximumBytes = 255 - 37;
    // The prefix is a 36-character UUID and a hyphen, 37 bytes in all, which leaves 218 bytes for
    // the name. The size is taken in UTF-8 because one character can need several bytes.
    if (name.toUtf8().size() <= kMaximumBytes)
        return name;
    const QString extension = name.right(8); // ".torrent" in any case
    QString stem = name.chopped(8);
    // Cuts one UTF-16 unit at a time and measures again. An ASCII name of 230 bytes has a stem of
    // 222, which loses 12 characters: 210 plus the extension's 8 gives 218.
    while (!stem.isEmpty() && (stem + extension).toUtf8().size() > kMaximumBytes) {
        stem.chop(1);
        // Removing the second half of a surrogate pair leaves the first half at the end of the
        // stem. It goes too, since half a pair is not a valid character.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

// Each failure goes through `fail`, which fills `error` if the caller passed one and returns none.
// Once the file has been opened, a failed write also removes it, so no partial copy is left for
// the caller to handle.
std::optional<QString> TorrentDropImport::copyDroppedTorrentData(
    const QByteArray& bytes, const QString& suggestedName, QString* error) const
{
    const auto fail = [error](const QString& reason) -> std::optional<QString> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // Checked before the folder or a file is touched. Data of exactly 10,000,000 bytes is still
    // accepted; one byte more is refused.
    if (bytes.size() > maximumTorrentDataSize) {
        return fail(QStringLiteral("torrent data of %1 bytes exceeds the limit of %2 bytes")
                        .arg(bytes.size())
                        .arg(maximumTorrentDataSize));
    }
    // mkpath also succeeds when the folder is already there, so the permissions are set on each
    // copy and not just on the first.
    const QString folder = importedTorrentsFolder();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("could not create the folder ") + folder);
    // An existing folder may have been created wider by an older run.
    if (!QFile::setPermissions(folder, kOwnerOnlyFolder))
        return fail(QStringLiteral("could not restrict the folder ") + folder);

    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString path = QDir(folder).filePath(uuid + QLatin1Char('-') + copyFileName(suggestedName));
    QFile file(path);
    // NewOnly makes the open fail if the path exists, so an existing file is never overwritten.
    // The permissions are given at creation, so the file does not start out with wider ones.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile))
        return fail(file.errorString());
    // QFile buffers its writes, so a full disk may show only at the flush. Both results are needed
    // before the copy counts as complete.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // The reason is read before close and remove, as those calls can reset the file's error.
        const QString reason = file.errorString();
        file.close();
        file.remove();
        return fail(reason);
    }
    file.close();
    return path;
}

// Deletes only a regular file that lies directly in the import folder. The parent is compared in
// canonical form, so a path with ".." or a linked folder is judged by where it really leads.
// Symbolic links, files in subfolders and missing paths give false, as does a missing import
// folder.
bool TorrentDropImport::releaseCopy(const QString& path) const
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(importedTorrentsFolder()).canonicalFilePath();
    if (folder.isEmpty() || !info.exists() || info.isSymLink() || !info.isFile())
        return false;
    if (QFileInfo(info.absolutePath()).canonicalFilePath() != folder)
        return false;
    return QFile::remove(info.absoluteFilePath());
}

int TorrentDropImport::sweepStaleCopies(const QSet<QString>& referencedPaths, const QDateTime& now) const
{
    const QDir folder(importedTorrentsFolder());
    if (!folder.exists())
        return 0;
    // Each referenced path is stored in absolute and, if it exists, canonical form. A task that
    // names a copy through a linked folder then still protects it. The canonical form of a missing
    // path is empty and is left out.
    QSet<QString> referenced;
    for (const QString& path : referencedPaths) {
        referenced.insert(QFileInfo(path).absoluteFilePath());
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            referenced.insert(canonical);
    }
    int removed = 0;
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        // A copy of exactly 86,400 seconds is kept, and one of 86,401 may go. A modification time
        // later than `now` gives a negative age, so that copy is kept as well.
        if (entry.lastModified().secsTo(now) <= kStaleCopyAgeSeconds)
            continue;
        if (referenced.contains(entry.absoluteFilePath()) || referenced.contains(entry.canonicalFilePath()))
            continue;
        // Only successful deletions are counted. A copy that cannot be removed stays in the folder
        // and is tried again by the next sweep.
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    if (removed > 0) {
        LogManager::info(
            kTag + QStringLiteral(" removed stale dropped torrent copies count=") + QString::number(removed),
            LogCategory::Torrent);
    }
    return removed;
}

// --- items ---------------------------------------------------------------------------------

std::optional<QString> TorrentDropImport::droppedText(const QByteArray& bytes)
{
    {
        // Stateless decoding treats a sequence cut off at the end of the data as an error, so
        // incomplete UTF-8 moves on to the next attempt.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return withoutTrailingNul(text);
    }
    // UTF-16 uses two bytes per unit, so an odd byte count cannot be complete UTF-16 text.
    if (bytes.size() % 2 == 0) {
        QStringDecoder utf16(QStringDecoder::Utf16, QStringDecoder::Flag::Stateless);
        QString text = utf16.decode(bytes);
        if (!utf16.hasError())
            return withoutTrailingNul(text);
    }
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) > 0x7F)
            return std::nullopt;
    }
    return withoutTrailingNul(QString::fromLatin1(bytes));
}

void TorrentDropImport::loadDroppedText(
    const TorrentDropProvider& provider, const QString& typeIdentifier, bool forceDeferredPresentation)
{
    const std::optional<QByteArray> bytes = provider.dataFor(typeIdentifier);
    const std::optional<QString> text = bytes ? droppedText(*bytes) : std::nullopt;
    if (!text) {
        LogManager::warning(kTag + QStringLiteral(" could not resolve dropped text"), LogCategory::Ui);
        showUnsupportedFile();
        return;
    }
    handleDroppedText(*text, forceDeferredPresentation);
}

// Decides by the last suffix of the name alone: "a.TORRENT" passes and "a.torrent.zip" does not.
// The file is not opened here, so damaged content is left to the preparation that gets the path.
void TorrentDropImport::handleDroppedFileURL(const QUrl& url, bool forceDeferredPresentation)
{
    const QString path = url.toLocalFile();
    LogManager::debug(kTag + QStringLiteral(" dropped file path=") + path, LogCategory::Torrent);
    const QString extension = QFileInfo(path).suffix();
    if (extension.toLower() != QLatin1String("torrent")) {
        LogManager::warning(kTag + QStringLiteral(" dropped file rejected extension=") + extension, LogCategory::Ui);
        showUnsupportedFile();
        return;
    }
    LogManager::debug(kTag + QStringLiteral(" dropped file identified as torrent"), LogCategory::Torrent);
    recordTorrentDrop();
    if (actions_.enqueueFilePreparation)
        actions_.enqueueFilePreparation(path, forceDeferredPresentation);
}

void TorrentDropImport::handleDroppedURL(const QUrl& url, bool forceDeferredPresentation)
{
    if (url.isLocalFile()) {
        handleDroppedFileURL(url, forceDeferredPresentation);
        return;
    }
    // Uses the encoded form, so percent escapes in the link reach the extraction as they were
    // dropped.
    const MagnetLinkExtraction extraction = extractMagnetLinks(QString::fromUtf8(url.toEncoded()), batchLimit);
    if (!extraction.links.isEmpty()) {
        handleDroppedMagnetLinks(extraction.links, forceDeferredPresentation);
        return;
    }
    // The scheme, length and hash only: a web address may carry credentials or pass keys.
    const QString scheme = url.scheme().isEmpty() ? QStringLiteral("none") : url.scheme();
    LogManager::warning(kTag + QStringLiteral(" dropped URL rejected scheme=") + scheme + u' '
            + magnetLinkLogSummary(QString::fromUtf8(url.toEncoded())),
        LogCategory::Ui);
    showUnsupportedFile();
}

void TorrentDropImport::handleDroppedText(const QString& text, bool forceDeferredPresentation)
{
    // The text counts as a file only if all of it, apart from outer white space, is one local file
    // URL. Other text is searched for magnet links.
    const QUrl trimmedURL(text.trimmed(), QUrl::StrictMode);
    if (trimmedURL.isValid() && trimmedURL.isLocalFile()) {
        handleDroppedFileURL(trimmedURL, forceDeferredPresentation);
        return;
    }
    const MagnetLinkExtraction extraction = extractMagnetLinks(text, batchLimit);
    if (extraction.links.isEmpty()) {
        LogManager::warning(kTag + QStringLiteral(" dropped text did not contain a supported torrent link ")
                + magnetLinkLogSummary(text),
            LogCategory::Ui);
        showUnsupportedFile();
        return;
    }
    // A single link keeps the caller's flag, while two or more are always deferred, so their
    // confirmations do not open on top of each other.
    const bool deferred = forceDeferredPresentation || extraction.links.size() != 1;
    if (extraction.overflowCount == 0) {
        handleDroppedMagnetLinks(extraction.links, deferred);
        return;
    }
    LogManager::info(kTag + QStringLiteral(" dropped magnet batch limited"), LogCategory::Ui);
    // Copied out of `extraction` because the confirmation can run after this method has returned.
    const QStringList links = extraction.links;
    presentImportLimitAlert([this, links, deferred] { handleDroppedMagnetLinks(links, deferred); });
}

void TorrentDropImport::handleDroppedMagnetLinks(const QStringList& links, bool forceDeferredPresentation)
{
    if (links.isEmpty())
        return;
    if (links.size() <= batchLimit) {
        submitDroppedMagnetLinks(links, forceDeferredPresentation);
        return;
    }
    LogManager::info(kTag + QStringLiteral(" dropped magnet batch limited count=") + QString::number(links.size())
            + QStringLiteral(" submitted=") + QString::number(batchLimit),
        LogCategory::Ui);
    // From 14 links the first 10 are kept in their order. The flag is a fixed true, since a batch
    // of this size always holds several links.
    const QStringList first = links.mid(0, batchLimit);
    presentImportLimitAlert([this, first] { submitDroppedMagnetLinks(first, true); });
}

// Reached only after any limit question has been confirmed, so a declined batch records nothing.
// The drop is recorded once per submission and not per link; a batch event is added from two links
// on.
void TorrentDropImport::submitDroppedMagnetLinks(const QStringList& links, bool forceDeferredPresentation)
{
    LogManager::info(kTag + QStringLiteral(" preparing dropped magnet links count=") + QString::number(links.size()),
        LogCategory::Torrent);
    recordTorrentDrop();
    if (links.size() >= 2) {
        if (actions_.recordMagnetBatchStarted)
            actions_.recordMagnetBatchStarted(links.size());
        else
            AnalyticsService::shared().logBatchAddStarted(QStringLiteral("magnet"), links.size());
    }
    for (const QString& link : links) {
        if (actions_.importLink)
            actions_.importLink(link, forceDeferredPresentation);
    }
}

// --- window hooks --------------------------------------------------------------------------

bool TorrentDropImport::isAddSheetShowing() const
{
    return actions_.isAddSheetShowing && actions_.isAddSheetShowing();
}

// Without a hook the closure is discarded and the batch is not imported; there is no fallback that
// goes on unasked.
void TorrentDropImport::presentImportLimitAlert(std::function<void()> onConfirm)
{
    if (actions_.presentImportLimitAlert)
        actions_.presentImportLimitAlert(std::move(onConfirm));
}

void TorrentDropImport::showUnsupportedFile()
{
    if (actions_.showUnsupportedFile)
        actions_.showUnsupportedFile();
}

void TorrentDropImport::showUnreadableTorrent()
{
    if (actions_.showUnreadableTorrent)
        actions_.showUnreadableTorrent();
}

// Called once a source has been accepted, just before it is handed on. A drop of three torrent
// files therefore records three events.
void TorrentDropImport::recordTorrentDrop()
{
    if (actions_.recordTorrentDrop)
        actions_.recordTorrentDrop();
    else
        AnalyticsService::shared().logEvent(AnalyticsEvent::TorrentDrop);
}

} // namespace vx
