#pragma once

#include "Features/Settings/Views/OpenSourceLicensesView.h"

#include <QObject>
#include <QPointer>
#include <QSize>

namespace vx {

// The licences window ("open-source-licenses"): the OpenSourceLicensesView,
// 680 × 640 at first and at least 560 × 480, titled "Open Source Licenses" in
// the system's language. Showing it while it is open brings it to the front;
// closing it destroys it, so the next opening builds and reads the page anew.
// It is never opened at launch. Main thread only.
class OpenSourceLicensesWindow : public QObject {
    Q_OBJECT
public:
    static constexpr QSize contentSize { 680, 640 };
    static constexpr QSize minimumContentSize { OpenSourceLicensesView::minimumWidth,
        OpenSourceLicensesView::minimumHeight };
    static constexpr auto identifier = "open-source-licenses";

    // What the settings window's legal card calls: shows the application's window.
    static void show();
    // The application's instance, made on first use.
    static OpenSourceLicensesWindow& shared();

    // `dependencies` go to each view the window builds (tests hand in theirs).
    explicit OpenSourceLicensesWindow(
        OpenSourceLicensesView::Dependencies dependencies = {}, QObject* parent = nullptr);
    ~OpenSourceLicensesWindow() override;

    void present();

    // None while the window is closed.
    QWidget* window() const { return window_; }
    OpenSourceLicensesView* view() const { return view_; }

    // "Open Source Licenses" in the system's language (not the in-app one).
    static QString localizedTitle();

private:
    OpenSourceLicensesView::Dependencies dependencies_;
    QPointer<QWidget> window_;
    QPointer<OpenSourceLicensesView> view_;
};

} // namespace vx
