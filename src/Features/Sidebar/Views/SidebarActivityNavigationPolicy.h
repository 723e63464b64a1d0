#pragma once

#include "Features/Sidebar/Views/SidebarActivityPageState.h"

#include <QByteArray>
#include <QUrl>

#include <optional>

namespace vx {

// The confinement rules of the activity details web view, as pure functions
// over what the web engine reports. The page may only show https pages of the
// activity address's host and port; link clicks to other pages leave for the
// system browser; everything else is refused, and a refusal while the page
// loads fails it.
namespace SidebarActivityNavigationPolicy {

    enum class NavigationType { LinkActivation, Typed, Redirect, FormSubmission, BackForward, Reload, Other };

    struct Action {
        QUrl url;
        NavigationType type = NavigationType::Other;
        bool targetsSubFrame = false; // a frame exists and it is not the main frame
        bool isNewWindow = false; // no target frame: asks for a new window
        bool isDownload = false;
        std::optional<QByteArray> method; // the HTTP method when known
    };

    struct Context {
        QUrl pageURL; // the activity page address the view was made for
        QUrl currentURL; // the view's current address; may be empty
        SidebarActivityPageState state = SidebarActivityPageState::Loading;
    };

    struct ActionDecision {
        bool allow = false;
        bool failPage = false;
        std::optional<QUrl> openInBrowser;

        friend bool operator==(const ActionDecision&, const ActionDecision&) = default;
    };

    // The navigation-action rule.
    ActionDecision decideAction(const Action& action, const Context& context);

    // What is known of a main-frame response (or, with the web engine, of the
    // outcome of a load: a success is a 2xx page it could show).
    struct Response {
        QUrl url;
        bool isMainFrame = true;
        bool isHTTP = true;
        int statusCode = 0;
        bool canShowMIMEType = true;
        std::optional<QByteArray> contentDisposition;
    };

    struct ResponseDecision {
        bool allow = false;
        bool failPage = false;

        friend bool operator==(const ResponseDecision&, const ResponseDecision&) = default;
    };

    ResponseDecision decideResponse(const Response& response, const QUrl& pageURL);

    // Hosts compared lower-cased (two absent hosts are equal, one absent is
    // not); ports equal with an absent port counting as 443.
    bool isSameOrigin(const QUrl& a, const QUrl& b);
    // Equal once their fragments are removed; two addresses that cannot be
    // rebuilt without a fragment count as equal.
    bool isSamePage(const QUrl& a, const QUrl& b);

} // namespace SidebarActivityNavigationPolicy

// Which load outcome belongs to the current attempt. Each load begins a new
// generation; the engine's outcomes (started, then finished) count only after
// the start that followed the newest begin, and only once. An outcome of an
// abandoned load, arriving after a newer begin and before its start, is
// ignored, and so is anything after the decided outcome.
class SidebarActivityAttemptTracker {
public:
    enum class Event { Started, Finished };

    // A new load: returns its generation.
    int begin();
    // Abandons the current load without beginning another.
    void abandon();
    // Whether a Finished event now decides the current attempt.
    bool accept(Event event);

    int generation() const { return generation_; }
    // Begun and not decided yet (what the time-out fails).
    bool isPending() const { return begun_ && !decided_; }

private:
    int generation_ = 0;
    bool begun_ = false;
    bool started_ = false;
    bool decided_ = false;
};

} // namespace vx
