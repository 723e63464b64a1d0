#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QLocalServer;
class QLocalSocket;

namespace vx {

// What a second launch hands over to the running instance: its arguments
// (without the program name) and the folder they were given in, against which
// relative paths are resolved.
struct ForwardedLaunch {
    QStringList arguments;
    QString workingDirectoryPath;

    friend bool operator==(const ForwardedLaunch&, const ForwardedLaunch&) = default;
};

// Keeps one running instance per data root and user: a launch either becomes the
// running instance, listening on a per-user socket, or forwards its arguments to
// the instance already running and ends (never two instances on one database).
//
// The socket "instance-<16 hex of SHA-256 of the data root>.sock" lives in a
// folder of our own (folderPath), made 0700 and refused when it is a symbolic
// link or belongs to another user. A lock file next to the socket serialises the
// check, so launches started together leave exactly one instance; a socket left
// by a killed instance answers nobody and is replaced.
//
// The exchange: one frame from the second launch, one frame back. A frame is a
// 4-byte big-endian length and that many bytes of compact JSON, at most
// kMaxMessageBytes. The launch's frame is {"version": 1, "arguments": [...],
// "workingDirectory": "..."}; the answer {"version": 1, "accepted": true} is sent
// once the launch was taken. Connections of other users (SO_PEERCRED) and frames
// that are too long, malformed, of another version or incomplete after
// kAcknowledgementTimeout are dropped and logged, handing nothing on.
//
// Main thread only; the running side needs the Qt event loop.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Running, // this process is the instance; forwarded launches reach the handler
        Forwarded, // the running instance took this launch's arguments; end with status 0
        Failed, // neither could be settled (errorString()); end with status 1
    };

    static constexpr int kMessageVersion = 1;
    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds kAcknowledgementTimeout { 5000 };
    // How long a launch waits for another one to finish its own check.
    static constexpr std::chrono::milliseconds kLockTimeout { 10000 };

    using LaunchHandler = std::function<void(const ForwardedLaunch&)>;

    // `folderPath` must have passed prepareFolder(); `dataRootPath` names the instance.
    SingleInstance(const QString& folderPath, const QString& dataRootPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Forwards `launch` to the running instance or becomes it. Blocks for at most
    // kLockTimeout plus kAcknowledgementTimeout; runs before the event loop.
    Role claimOrForward(const ForwardedLaunch& launch);
    QString errorString() const { return errorString_; }
    QString socketPath() const { return socketPath_; }
    // Stops listening and removes the socket (the normal end of the instance).
    void stopListening();

    // Receives every launch forwarded to this instance, after it was acknowledged.
    void setLaunchHandler(LaunchHandler handler) { handler_ = std::move(handler); }
    // The user whose connections are taken; the process's own by default.
    void setAcceptedUserId(uid_t uid) { acceptedUserId_ = uid; }

    // $XDG_RUNTIME_DIR/<bundle id>, else <temp>/<bundle id>-<uid>.
    static QString folderPath(const QString& bundleIdentifier, const QProcessEnvironment& environment);
    // The longest socket path the system takes (a Unix socket address holds
    // 108 bytes with the closing zero).
    static const qsizetype kMaxSocketPathBytes;
    // Where the socket of `dataRootPath` goes: `preferred` (folderPath()) when
    // the socket path there fits kMaxSocketPathBytes, else a short folder
    // "vx-<uid>-<16 hex of SHA-256 of preferred>" in the temporary folder, or in
    // /tmp when the temporary folder's path is long as well; none when no
    // socket path fits at all.
    static std::optional<QString> socketFolderPath(const QString& preferred, const QString& dataRootPath);
    // Creates the folder 0700 or takes an existing one of ours (setting it to
    // 0700); none when it is fit, else why it is not.
    static std::optional<QString> prepareFolder(const QString& path);
    static QString socketFileName(const QString& dataRootPath);

    // A whole frame (length and JSON); none when it would exceed kMaxMessageBytes.
    static std::optional<QByteArray> encodeFrame(const ForwardedLaunch& launch);
    // The launch in a frame's JSON, or the reason it is refused ("malformed",
    // "unsupportedVersion").
    static std::variant<ForwardedLaunch, QString> decodePayload(const QByteArray& json);
    // The user at the other end of a connected local socket; none when unknown.
    static std::optional<uid_t> peerUserId(qintptr socketDescriptor);

private:
    Role forward(QLocalSocket& socket, const ForwardedLaunch& launch);
    void acceptConnections();
    void serve(QLocalSocket* socket);
    void refuse(QLocalSocket* socket, const QString& reason);

    QString folderPath_;
    QString socketPath_;
    QString lockPath_;
    QString errorString_;
    uid_t acceptedUserId_;
    LaunchHandler handler_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace vx
