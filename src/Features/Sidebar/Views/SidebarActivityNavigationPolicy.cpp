/*
 * Decides what the activity web view may do: go on with a navigation or response, refuse it, fail
 * the page or send the address to the browser. Beside these stateless rules, the attempt tracker
 * picks out the one event that settles a load, in the order begin(), Started, outcome.
 */
#include "Features/Sidebar/Views/SidebarActivityNavigationPolicy.h"

#include "Features/Sidebar/Views/SidebarActivityURLRule.h"

namespace vx {

namespace SidebarActivityNavigationPolicy {

    namespace {

        constexpr int kDefaultPort = 443;

        ActionDecision cancel(bool failPage)
        {
            return ActionDecision { false, failPage, std::nullopt };
        }
        ActionDecision allow()
        {
            return ActionDecision { true, false, std::nullopt };
        }
        ActionDecision toBrowser(const QUrl& url)
        {
            return ActionDecision { false, false, url };
        }

    } // namespace

    bool isSameOrigin(const QUrl& a, const QUrl& b)
    {
        const QString hostA = a.host().toLower();
        const QString hostB = b.host().toLower();
        if (hostA.isEmpty() != hostB.isEmpty())
            return false;
        // A missing port counts as 443, so a host with :443 and the same host without a port
        // match, while :8443 does not.
        return hostA == hostB && a.port(kDefaultPort) == b.port(kDefaultPort);
    }

    bool isSamePage(const QUrl& a, const QUrl& b)
    {
        const QUrl strippedA = a.adjusted(QUrl::RemoveFragment);
        const QUrl strippedB = b.adjusted(QUrl::RemoveFragment);
        // Two invalid addresses count as the same page; otherwise the fragment alone is ignored,
        // so /a#x matches /a but not /a?q=1.
        if (!strippedA.isValid() && !strippedB.isValid())
            return true;
        return strippedA == strippedB;
    }

    ActionDecision decideAction(const Action& action, const Context& context)
    {
        // Loading settles two things below: the reference address (pageURL while loading, then
        // currentURL unless it is empty) and whether a refusal fails the page.
        const bool loading = context.state == SidebarActivityPageState::Loading;
        // 1–3. Sub-frame navigations, requests without an address, methods other than GET.
        if (action.targetsSubFrame || action.url.isEmpty())
            return cancel(false);
        if (action.method && *action.method != "GET")
            return cancel(false);

        // 4. What the address is compared with.
        const QUrl current = loading || context.currentURL.isEmpty() ? context.pageURL : context.currentURL;
        const bool link = action.type == NavigationType::LinkActivation;

        // 5. Addresses the rule refuses are never opened anywhere.
        if (!isAllowedSidebarActivityURL(action.url))
            return cancel(loading && !link);

        // 6. Link clicks: jumps within the page stay, other pages go to the browser.
        if (link) {
            if (action.isNewWindow || action.isDownload)
                return toBrowser(action.url);
            // With /a shown, /a#part stays here, while /a without a fragment and /b#part go to the
            // browser.
            if (action.url.hasFragment() && isSamePage(action.url, current))
                return allow();
            return toBrowser(action.url);
        }

        // 7. Everything else only while loading, and only within the origin.
        if (loading && !action.isDownload && !action.isNewWindow && isSameOrigin(action.url, current))
            return allow();
        // During loading a refusal here, such as a redirect to another host, fails the page; in
        // the other states the navigation is just dropped.
        return cancel(loading);
    }

    ResponseDecision decideResponse(const Response& response, const QUrl& pageURL)
    {
        if (!response.isMainFrame)
            return ResponseDecision { false, false };
        // One failed test fails the page: 204 passes the status range, 304 does not, and
        // "Attachment; filename=x" is caught after lower-casing.
        const bool acceptable = response.isHTTP && !response.url.isEmpty() && isAllowedSidebarActivityURL(response.url)
            && isSameOrigin(response.url, pageURL) && response.statusCode >= 200 && response.statusCode <= 299
            && response.canShowMIMEType
            && !(response.contentDisposition
                && response.contentDisposition->trimmed().toLower().startsWith("attachment"));
        return acceptable ? ResponseDecision { true, false } : ResponseDecision { false, true };
    }

} // namespace SidebarActivityNavigationPolicy

int SidebarActivityAttemptTracker::begin()
{
    ++generation_;
    begun_ = true;
    started_ = false;
    decided_ = false;
    return generation_;
}

void SidebarActivityAttemptTracker::abandon()
{
    // Makes the number last returned by begin() outdated, although no new attempt begins.
    ++generation_;
    begun_ = false;
    started_ = false;
    decided_ = false;
}

bool SidebarActivityAttemptTracker::accept(Event event)
{
    // True at most once per begin(): an outcome before Started is dropped, Started itself returns
    // false, the first outcome after it returns true, and later events get false.
    if (!begun_ || decided_)
        return false;
    if (event == Event::Started) {
        started_ = true;
        return false;
    }
    if (!started_)
        return false;
    decided_ = true;
    return true;
}

} // namespace vx
