#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vx::test {

// Collects the lines handed to Qt's message handler while it lives; the
// logging service hands every line there too. One capture at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // Lines containing `text`, in order.
    QStringList linesContaining(const QString& text) const;
    int count(const QString& text) const { return int(linesContaining(text).size()); }
    bool contains(const QString& text) const { return count(text) > 0; }
    QString joined() const { return lines().join(u'\n'); }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

} // namespace vx::test
