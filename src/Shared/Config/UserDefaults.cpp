#include "Shared/Config/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

namespace vx {

namespace {

    // QSettings saves pending changes by itself, from an event on its owner
    // thread's loop. That save must hold the store's lock too, or a write from
    // another thread races with it.
    //
    // The owner is normally the main thread, and the lock may be held by a
    // background writer for a whole save of a large file: the automatic save
    // never waits for it but asks again shortly (usually finding that the
    // writer's own save left nothing to do).
    class LockedSettings final : public QSettings {
    public:
        static constexpr int busyRetryMilliseconds = 10;

        LockedSettings(const QString& filePath, std::mutex& mutex)
            : QSettings(filePath, QSettings::IniFormat)
            , mutex_(mutex)
        {
        }

    protected:
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest) {
                std::unique_lock lock(mutex_, std::try_to_lock);
                if (!lock.owns_lock()) {
                    QTimer::singleShot(busyRetryMilliseconds, this,
                        [this] { QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest)); });
                    return true;
                }
                return QSettings::event(event);
            }
            return QSettings::event(event);
        }

    private:
        std::mutex& mutex_;
    };

} // namespace

UserDefaults::UserDefaults(const QString& filePath)
{
    // QSettings creates the file on its first write but not the folder.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    settings_ = std::make_unique<LockedSettings>(filePath, mutex_);
}

UserDefaults::~UserDefaults()
{
    std::lock_guard lock(mutex_);
    settings_->sync();
}

QString UserDefaults::filePath() const
{
    std::lock_guard lock(mutex_);
    return settings_->fileName();
}

QVariant UserDefaults::value(const QString& key, const QVariant& fallback) const
{
    std::lock_guard lock(mutex_);
    return settings_->value(key, fallback);
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    std::lock_guard lock(mutex_);
    settings_->setValue(key, value);
}

void UserDefaults::setValues(const QList<std::pair<QString, QVariant>>& values)
{
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : values)
        settings_->setValue(key, value);
}

void UserDefaults::remove(const QString& key)
{
    std::lock_guard lock(mutex_);
    settings_->remove(key);
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return settings_->contains(key);
}

QStringList UserDefaults::allKeys() const
{
    std::lock_guard lock(mutex_);
    return settings_->allKeys();
}

void UserDefaults::clear()
{
    std::lock_guard lock(mutex_);
    settings_->clear();
    settings_->sync();
}

void UserDefaults::sync()
{
    std::lock_guard lock(mutex_);
    settings_->sync();
}

bool UserDefaults::isWritable() const
{
    std::lock_guard lock(mutex_);
    return settings_->isWritable();
}

bool UserDefaults::isUsable() const
{
    std::lock_guard lock(mutex_);
    const QFileInfo file(settings_->fileName());
    if (file.exists() && !(file.isFile() && file.isReadable()))
        return false;
    return settings_->isWritable() && settings_->status() == QSettings::NoError;
}

QString UserDefaults::sanitizedSuiteName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        const bool keep
            = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '-';
        out.append(keep ? QChar(u) : QLatin1Char('-'));
        // One character outside the basic plane is one replacement, not two.
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
    }
    return out;
}

QString UserDefaults::fileNameForSuite(const QString& suiteName)
{
    const QString name = suiteName.isEmpty() ? QStringLiteral("-") : sanitizedSuiteName(suiteName);
    return name + QStringLiteral(".ini");
}

} // namespace vx
