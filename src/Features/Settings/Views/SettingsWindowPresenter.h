#pragma once

#include "Features/Settings/Views/SettingsView.h"
#include "Shared/UI/Toasts/ToastPresenter.h"

#include <QObject>
#include <QPointer>

namespace vx {

// The application's one settings window: a fixed 640 × 700 window titled
// "Settings" in the chosen language, holding a SettingsView and its own toast
// host. present() opens it, or raises it when it is open; closing it deletes
// it, and the next present() builds a fresh view (which then reads every
// setting and the system's state again). Main thread only.
class SettingsWindowPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr const char* windowIdentifier = "settings-window";

    explicit SettingsWindowPresenter(SettingsView::Dependencies dependencies, QObject* parent = nullptr);
    ~SettingsWindowPresenter() override;

    void present();

    QWidget* window() const { return window_.data(); }
    SettingsView* view() const { return view_.data(); }
    ToastPresenter* toastPresenter() const { return toasts_.data(); }

Q_SIGNALS:
    // A folder chosen in the window's download-folder panel is now the default one.
    void downloadPathChanged(const QString& path);

private:
    SettingsView::Dependencies dependencies_;
    QPointer<QWidget> window_;
    QPointer<SettingsView> view_;
    QPointer<ToastPresenter> toasts_;
};

} // namespace vx
