#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>
#include <utility>

class QSettings;

namespace vx {

// The settings store ("user defaults"): one INI file per suite, keys exactly as
// the application names them. Thread-safe: every access takes the store's lock,
// so one instance may be shared by services on different threads.
//
// Where the files live (decided by AppRuntimeEnvironment):
// - the standard store: <XDG config>/<bundle id>/<bundle id>.ini
// - a named suite of a normal run: <XDG config>/<bundle id>/<suite>.ini
// - the suite of a test run: <data root>/Preferences/<suite>.ini, so that test
//   settings live and die with the test's temporary data root.
// A suite name becomes a file name only through fileNameForSuite(), which keeps
// letters, digits, '.' and '-' and replaces everything else with '-'.
//
// Values keep QSettings' INI conventions: bools, numbers and dates come back
// as strings that QVariant converts (value(k).toBool() ...); byte arrays and
// string lists round-trip as they are.
class UserDefaults {
public:
    // Opens (creating on first write) the INI file at `filePath`.
    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();

    QString filePath() const;

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    // Sets several keys under one hold of the lock, so no save (ours or
    // QSettings' automatic one) can write only some of them.
    void setValues(const QList<std::pair<QString, QVariant>>& values);
    void remove(const QString& key);
    bool contains(const QString& key) const;
    QStringList allKeys() const;
    void clear(); // removes the whole persistent domain
    void sync(); // writes pending changes and reloads outside ones
    bool isWritable() const;
    // False when the file cannot be read or written (the store is unusable).
    bool isUsable() const;

    // "<sanitised name>.ini"; an empty name gives "-.ini".
    static QString fileNameForSuite(const QString& suiteName);
    // Replaces every character other than A-Z, a-z, 0-9, '.' and '-' with '-'.
    static QString sanitizedSuiteName(const QString& name);

private:
    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace vx
