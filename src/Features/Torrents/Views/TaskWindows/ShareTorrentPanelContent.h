#pragma once

#include "Shared/Analytics/AnalyticsEvent.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace vx {

class AddTorrentSheetText;

// The share window's content: the message above the link and the two copy
// buttons. Both texts are shown as given (plain text) and fixed for the
// lifetime of the content; the window builds a new one for each presentation.
class ShareTorrentPanelContent : public QWidget {
    Q_OBJECT
public:
    using LogEvent = std::function<void(AnalyticsEvent event, const AnalyticsParameters& parameters)>;

    ShareTorrentPanelContent(QString shareMessage, QString shareLink, LogEvent logEvent, QWidget* parent = nullptr);

    const QString& shareMessage() const { return shareMessage_; }
    const QString& shareLink() const { return shareLink_; }

    // "Copy": the message, four line feeds and the link, as plain text.
    void copyMessageAndLink();
    // The button beside the link: the link alone.
    void copyLink();

    QAbstractButton* copyButton() const { return copyButton_; }
    QAbstractButton* copyLinkButton() const { return copyLinkButton_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void copy(const QString& text, const QString& kind, const QString& toastMessage);
    void retranslate();
    void applyAppearance();

    QString shareMessage_;
    QString shareLink_;
    LogEvent logEvent_;
    QLabel* messageTitle_;
    QLabel* linkTitle_;
    QAbstractButton* copyButton_;
    QAbstractButton* copyLinkButton_;
};

} // namespace vx
