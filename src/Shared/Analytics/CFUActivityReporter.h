#pragma once

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"

#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

// The daily activity ping: a GET of the update-check service's
// "checkupdate.php" with the query
//   h=<installation UUID>&cl=<client code>&v=<build>&prodv=<version>&osv=Linux%20<distribution version>
// 10 s after start(), then 24 hours after a 2xx answer or 60 s after anything
// else (another status, a refused redirect, a failure). Only the status is
// used; the body is dropped and nothing is shown or logged.
//
// The application creates one reporter after launching (not under test, not
// with external services disabled, only in the production environment) and
// keeps it for the life of the process. Main thread only.
class CFUActivityReporter final {
public:
    // Waits for the duration; false when the wait failed (the loop then ends).
    using Sleep = std::function<QCoro::Task<bool>(std::chrono::milliseconds)>;
    // Performs the request; the HTTP status, or none for a failure or a
    // non-HTTP answer. Redirects must not be followed.
    using Send = std::function<QCoro::Task<std::optional<int>>(QNetworkRequest)>;

    static constexpr std::chrono::seconds kFirstDelay { 10 };
    static constexpr std::chrono::seconds kDelayAfterSuccess { 86'400 };
    static constexpr std::chrono::seconds kDelayAfterFailure { 60 };

    // Whether this process pings at all: not under test, not with external
    // services disabled, and only when the selected environment is production.
    static bool shouldRun(const AppRuntimeEnvironment& runtime,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    // None when no request can be built: "CFBundleShortVersionString" or
    // "CFBundleVersion" missing, empty or holding "$(", or "VXActivityPingURL" not
    // an http(s) URL with a host. May store a new installation identifier (only
    // once the versions and the URL are known to be good).
    static std::unique_ptr<CFUActivityReporter> create(const InfoBundle& bundle, UserDefaults& defaults);
    // The same with the waits and the transport replaced (tests).
    static std::unique_ptr<CFUActivityReporter> create(
        const InfoBundle& bundle, UserDefaults& defaults, Sleep sleep, Send send);

    // The request of `bundle`, or none (see create()). The client code is the
    // brand's experiment product code ("vx_mac_qiv", "kz_mac_qiv").
    static std::optional<QNetworkRequest> makeRequest(const InfoBundle& bundle, UserDefaults& defaults);
    // "Linux " followed by the distribution's version.
    static QString osVersionText();

    // The sleep on CLOCK_BOOTTIME (keeps running across suspend) and the
    // transport: no cache, no cookies, no redirects, 10 s without progress or
    // 15 s in all (on CLOCK_BOOTTIME) end the request.
    static Sleep bootClockSleep();
    static Send networkSend();

    ~CFUActivityReporter();
    CFUActivityReporter(const CFUActivityReporter&) = delete;
    CFUActivityReporter& operator=(const CFUActivityReporter&) = delete;

    // Starts the loop once; later calls do nothing.
    void start();
    bool isStarted() const;
    const QNetworkRequest& request() const;

private:
    struct State;
    explicit CFUActivityReporter(std::shared_ptr<State> state);
    static QCoro::Task<> run(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

} // namespace vx
