#pragma once

// Shared by the update-window suites: feed items read by the real appcast
// reader, a driver host that records the links it is asked to open, and small
// finders for the windows' parts.

#include "Shared/UI/Updates/StandardUpdateUserDriver.h"
#include "Shared/Updates/Appcast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

// One <item> (its inner XML) read through Appcast::parse.
inline AppcastItem appcastItem(const QString& itemXML)
{
    const QString feed = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                        "<rss version=\"2.0\" xmlns:vx=\"%1\"><channel><title>Feed</title><item>%2"
                                        "</item></channel></rss>")
                             .arg(Appcast::updaterNamespace, itemXML);
    QString error;
    const std::optional<Appcast> appcast = Appcast::parse(feed.toUtf8(), &error);
    EXPECT_TRUE(appcast && appcast->items.size() == 1) << error.toStdString();
    return appcast && !appcast->items.isEmpty() ? appcast->items.first() : AppcastItem();
}

// An item of version 1.5.0 (build 1500) with an archive, plus `extraXML`.
inline AppcastItem offeredItem(const QString& extraXML = {})
{
    return appcastItem(QStringLiteral("<title>Version 1.5.0</title>"
                                      "<vx:version>1500</vx:version>"
                                      "<vx:shortVersionString>1.5.0</vx:shortVersionString>"
                                      "<enclosure url=\"https://downloads.vendrel.example/Vendrel-1.5.0.zip\" "
                                      "length=\"10485760\" type=\"application/octet-stream\" "
                                      "vx:edSignature=\"c2lnbmF0dXJl\"/>")
        + extraXML);
}

inline QString xmlText(const QString& text)
{
    return text.toHtmlEscaped();
}

// A host named "Vendrel", running 1.4.0, whose opened links are kept.
struct RecordingHost {
    std::shared_ptr<QList<QUrl>> opened = std::make_shared<QList<QUrl>>();

    StandardUpdateUserDriver::Host host() const
    {
        return { QStringLiteral("Vendrel"), QStringLiteral("1.4.0"), QIcon(),
            [list = opened](const QUrl& url) { list->append(url); } };
    }
};

template <typename T = QAbstractButton> T* child(QWidget* window, const char* name)
{
    return window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
}

inline QString labelText(QWidget* window, const char* name)
{
    QLabel* label = child<QLabel>(window, name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// The message box's bold text and its informative text.
inline QString alertText(QMessageBox* box)
{
    return box ? box->text() : QString();
}
inline QString alertInformativeText(QMessageBox* box)
{
    return box ? box->informativeText() : QString();
}

} // namespace vx::test
