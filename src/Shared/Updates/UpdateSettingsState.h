#pragma once

#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vx {

// How far the update archive's download has come.
struct UpdateDownloadProgress {
    quint64 received = 0; // archive bytes received so far
    quint64 expected = 0; // expected total length; 0 until one is reported

    friend bool operator==(const UpdateDownloadProgress&, const UpdateDownloadProgress&) = default;
};

// The one update state the settings window, the sidebar and the check command
// show. `progress` is part of the value only for Downloading: two states are
// equal when they are the same case and, for Downloading, have equal progress.
class UpdateSettingsState {
public:
    enum class Kind {
        Idle, // no update activity; the initial state
        Checking, // a check or update session is running
        UpdateAvailable, // a newer update was found and is offered
        Downloading, // the archive is being downloaded (with progress)
        Verifying, // the download is being verified or unpacked
        ReadyToInstall, // downloaded, waiting to be installed
        Installing,
        Unable, // the updater failed to start, or a check or download failed
    };

    UpdateSettingsState() = default;

    static UpdateSettingsState idle() { return UpdateSettingsState(Kind::Idle); }
    static UpdateSettingsState checking() { return UpdateSettingsState(Kind::Checking); }
    static UpdateSettingsState updateAvailable() { return UpdateSettingsState(Kind::UpdateAvailable); }
    static UpdateSettingsState downloading(UpdateDownloadProgress progress)
    {
        UpdateSettingsState state(Kind::Downloading);
        state.progress_ = progress;
        return state;
    }
    static UpdateSettingsState verifying() { return UpdateSettingsState(Kind::Verifying); }
    static UpdateSettingsState readyToInstall() { return UpdateSettingsState(Kind::ReadyToInstall); }
    static UpdateSettingsState installing() { return UpdateSettingsState(Kind::Installing); }
    static UpdateSettingsState unable() { return UpdateSettingsState(Kind::Unable); }

    Kind kind() const { return kind_; }
    bool is(Kind kind) const { return kind_ == kind; }
    // The download's progress; zero for every other case.
    UpdateDownloadProgress progress() const { return progress_; }

    // The status line, none for Idle. "Downloading" gets the percentage
    // min(1, received / expected) once an expected length is known. Texts are
    // looked up in `locale`, or in the chosen application language without one.
    std::optional<QString> statusText(const std::optional<AppLocale>& locale = std::nullopt) const;
    // The title of the update button for this state.
    QString actionTitle(const std::optional<AppLocale>& locale = std::nullopt) const;

    friend bool operator==(const UpdateSettingsState& a, const UpdateSettingsState& b)
    {
        return a.kind_ == b.kind_ && (a.kind_ != Kind::Downloading || a.progress_ == b.progress_);
    }

private:
    explicit UpdateSettingsState(Kind kind)
        : kind_(kind)
    {
    }

    Kind kind_ = Kind::Idle;
    UpdateDownloadProgress progress_;
};

// A fraction as a whole percentage in the locale's own way of writing it
// ("50%" in English, "50 %" in German). Used for the download line.
QString formattedUpdatePercentage(double fraction, const AppLocale& locale);

// For logs and test failures: "idle", "downloading(300/1000)", ...
QString debugText(const UpdateSettingsState& state);

} // namespace vx

Q_DECLARE_METATYPE(vx::UpdateSettingsState)
