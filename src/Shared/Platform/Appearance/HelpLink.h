#pragma once

#include "Shared/Config/AppBrand.h"
#include "Shared/Config/InfoBundle.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vx {

// Where the help pages of each brand live. The hosts and form identifiers are
// configuration; standard() holds the values this build ships with.
struct HelpLinkSettings {
    QString makerSiteHost; // support articles of both brands, release notes of vendrel
    QString pallixBlogHost; // release notes of pallix
    QString feedbackFormHost;
    QString vendrelFeedbackFormID; // 56 characters
    QString pallixFeedbackFormID;

    static const HelpLinkSettings& standard();
};

// The destinations of the Help menus: FAQ, release notes and the feedback form,
// chosen by the running brand. A plain value; any thread. Opening a link needs
// the desktop (see openHelpLink in Shared/UI).
class HelpLink {
public:
    enum Value { Faq, ReleaseNotes, ShareFeedback };

    constexpr HelpLink(Value value)
        : value_(value)
    {
    }
    constexpr Value value() const { return value_; }
    friend constexpr bool operator==(HelpLink a, HelpLink b) = default;

    std::optional<QUrl> url(const InfoBundle& bundle = InfoBundle::main(),
        const HelpLinkSettings& settings = HelpLinkSettings::standard()) const;

private:
    Value value_;
};

// The link's case name for log lines and object names: "faq", "releaseNotes",
// "shareFeedback".
QString helpLinkName(HelpLink link);

} // namespace vx
