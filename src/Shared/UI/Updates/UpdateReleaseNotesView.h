#pragma once

#include <QList>
#include <QTextBrowser>
#include <QUrl>

namespace vx {

// The release notes of an offered update: the feed's description rebuilt as
// bounded rich text of a small subset (ReleaseNotesMarkup; or shown as plain
// text), read-only, and loading nothing at all. The notes come from the
// network: what Qt's rich-text layout would spend seconds on, or an image,
// style sheet or frame that would tell the server that the prompt is open or
// read a local file into the window, never reaches the document; should a
// resource be asked for all the same, it gets an empty answer. A clicked link
// is only reported (linkActivated) for the owner to hand to the browser.
// Main thread only.
class UpdateReleaseNotesView final : public QTextBrowser {
    Q_OBJECT
public:
    explicit UpdateReleaseNotesView(QWidget* parent = nullptr);

    // Replaces the shown notes.
    void setNotes(const QString& description);

    // Every resource the document asked for, in order (with repeats).
    const QList<QUrl>& requestedResources() const { return requestedResources_; }

    // What a request of `type` is answered with: a value that shows nothing,
    // but is neither a null QVariant nor a null image, since Qt's text
    // classes then read file URLs, paths and relative names from the disk
    // themselves. Images: one transparent pixel; texts: empty.
    static QVariant emptyResource(int type);

    QVariant loadResource(int type, const QUrl& name) override;

Q_SIGNALS:
    void linkActivated(const QUrl& url);

private:
    QList<QUrl> requestedResources_;
};

} // namespace vx
