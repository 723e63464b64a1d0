#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>

class QSettings;

namespace vx {

// The settings store ("user defaults"): one INI file per suite, keys exactly as
// the application names them. Thread-safe: every access takes the store's lock,
// so one instance may be shared by services on different threads.
class UserDefaults {
public:
    // Opens (creating on first write) the INI file at `filePath`.
    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();

    QString filePath() const;

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    bool contains(const QString& key) const;
    QStringList allKeys() const;
    void clear(); // removes the whole persistent domain
    void sync(); // writes pending changes and reloads outside ones
    bool isWritable() const;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace vx
