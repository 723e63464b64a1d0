#pragma once

#include "Shared/Support/Result.h"

#include <QNetworkReply>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace vx {

// A failure of the update machinery: where it comes from, a code within that
// domain, a text for the log, and the failure it wraps, if any. The updater's
// errors wrap the URL-loading error under them, so callers can tell an
// unreachable feed from a bad answer by walking `underlying`.
struct UpdateError {
    enum class Domain {
        Cancellation, // the caller cancelled; code 0
        URLLoading, // the network exchange; codes below
        Updater, // the update cycle (feed, appcast, install)
        File, // reading, writing, moving files
        Archive, // unpacking an update archive
        Signature, // the archive's signature did not verify
    };

    // The URL-loading codes in use, with the numbers other platforms give them.
    enum URLLoadingCode : int {
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        UnsupportedURL = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        DNSLookupFailed = -1006,
        HTTPTooManyRedirects = -1007,
        ResourceUnavailable = -1008,
        NotConnectedToInternet = -1009,
        BadServerResponse = -1011,
        CannotDecodeContentData = -1016,
        InternationalRoamingOff = -1018,
        DataNotAllowed = -1020,
        DataLengthExceedsMaximum = -1103,
        SecureConnectionFailed = -1200,
        ServerCertificateUntrusted = -1202,
    };

    // Codes of the Updater domain.
    enum UpdaterCode : int {
        AppcastError = 1000, // the feed could not be read or parsed
        NoUpdateFound = 1001, // carries `noUpdateFoundReason`
        DownloadError = 2001,
        SignatureError = 3001, // the archive did not verify or no key is set
        ExtractionError = 3002,
        InstallationError = 4001,
        InstallationCanceled = 4007,
        NotNewer = 4010, // the update is not newer than the running application
        UpdateCycleInProgress = 5000,
        // The application prepares the archive itself: the updater must not
        // download it. Carries nothing else.
        PreparingDownload = 5001,
    };
    // Why a check found nothing (set on NoUpdateFound errors only).
    enum class NoUpdateFoundReason { Unknown, OnLatestVersion, OnNewerThanLatestVersion, SystemIsTooOld };

    Domain domain = Domain::Updater;
    int code = 0;
    QString description;
    std::shared_ptr<const UpdateError> underlying;
    std::optional<NoUpdateFoundReason> noUpdateFoundReason;

    static UpdateError cancellation() { return { Domain::Cancellation, 0, QStringLiteral("cancelled"), {}, {} }; }
    static UpdateError urlLoading(int code, QString description = {})
    {
        return { Domain::URLLoading, code, std::move(description), {}, {} };
    }
    static UpdateError updater(int code, QString description = {})
    {
        return { Domain::Updater, code, std::move(description), {}, {} };
    }
    static UpdateError preparingDownload() { return updater(PreparingDownload); }
    // The URL-loading error that stands for a failed reply (QNetworkReply::NoError gives BadServerResponse).
    static UpdateError fromNetworkError(QNetworkReply::NetworkError error, const QString& description = {});

    UpdateError wrapping(UpdateError inner) const
    {
        UpdateError outer = *this;
        outer.underlying = std::make_shared<const UpdateError>(std::move(inner));
        return outer;
    }

    bool isCancellation() const { return domain == Domain::Cancellation; }
    bool isPreparingDownload() const { return domain == Domain::Updater && code == PreparingDownload; }
    // "domain code: description", then ": " and the underlying error's text.
    QString logText() const;

    friend bool operator==(const UpdateError& a, const UpdateError& b)
    {
        if (a.domain != b.domain || a.code != b.code || a.description != b.description
            || a.noUpdateFoundReason != b.noUpdateFoundReason)
            return false;
        if (!a.underlying || !b.underlying)
            return !a.underlying && !b.underlying;
        return *a.underlying == *b.underlying;
    }
};

// A value or the UpdateError that stopped its making.
template <typename T> using UpdateResult = Result<T, UpdateError>;

} // namespace vx
