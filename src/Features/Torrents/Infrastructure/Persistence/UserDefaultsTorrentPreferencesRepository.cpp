#include "Features/Torrents/Infrastructure/Persistence/UserDefaultsTorrentPreferencesRepository.h"

#include "Shared/Config/UserDefaults.h"

#include <cmath>
#include <limits>

namespace vx {

namespace {

    // The integer reading of a stored setting: a number or numeric text, truncated;
    // 0 for anything else (or nothing).
    qint64 truncated(double number)
    {
        if (std::isnan(number))
            return 0;
        if (number >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (number <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(number);
    }

    // The integer reading of a stored setting: an integer as is, a fractional
    // number (or numeric text, as the INI file keeps every value) truncated, 0 for
    // anything else or nothing.
    qint64 integerValue(const QVariant& value)
    {
        bool ok = false;
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
            const QString text = value.toString().trimmed();
            const qint64 integer = text.toLongLong(&ok);
            if (ok)
                return integer;
            const double number = text.toDouble(&ok);
            return ok ? truncated(number) : 0;
        }
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return truncated(value.toDouble());
        const qint64 integer = value.toLongLong(&ok);
        return ok ? integer : 0;
    }

    qint64 limitValue(const UserDefaults& defaults, const QString& key)
    {
        const qint64 value = integerValue(defaults.value(key));
        return value < 1 ? 0 : value;
    }

} // namespace

UserDefaultsTorrentPreferencesRepository::UserDefaultsTorrentPreferencesRepository(
    std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults))
{
}

bool UserDefaultsTorrentPreferencesRepository::seedAfterDownload() const
{
    const QVariant value = defaults_->value(seedAfterDownloadKey);
    if (!value.isValid())
        return true;
    return value.toBool();
}

TorrentRateLimits UserDefaultsTorrentPreferencesRepository::globalRateLimits() const
{
    return TorrentRateLimits { limitValue(*defaults_, globalDownloadRateLimitKey),
        limitValue(*defaults_, globalUploadRateLimitKey) };
}

void UserDefaultsTorrentPreferencesRepository::setGlobalRateLimits(const TorrentRateLimits& limits)
{
    defaults_->setValue(globalDownloadRateLimitKey, QVariant::fromValue<qint64>(limits.downloadBytesPerSecond));
    defaults_->setValue(globalUploadRateLimitKey, QVariant::fromValue<qint64>(limits.uploadBytesPerSecond));
}

} // namespace vx
