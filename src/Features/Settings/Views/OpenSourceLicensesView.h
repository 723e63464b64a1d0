#pragma once

#include "Shared/Config/InfoBundle.h"

#include <QPlainTextEdit>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vx {

class VXLoadingIndicator;

// A licence text: read-only plain text without a frame or background,
// secondary text in the 11 px monospaced font, selectable, wrapped to its
// width with no horizontal scroll bar. `Scrolls`: it scrolls by itself (the
// long notices). `FitsText`: no scroll bars, and its height follows the wrapped
// text whenever its width changes, so the page around it scrolls; only the
// blocks on screen are drawn, and the text is laid out once per width (a
// wrapping label lays a long text out again on every layout pass).
class LicenseTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    enum class Sizing { Scrolls, FitsText };

    explicit LicenseTextView(const QString& text = {}, Sizing sizing = Sizing::Scrolls, QWidget* parent = nullptr);

    // A different text replaces the content and scrolls back to the top; the
    // same text leaves the view and its scroll position alone. The document of
    // a long text is built on the global thread pool and swapped in when ready,
    // so the main thread never splits 2 MiB into blocks itself; text() is the
    // new text at once.
    void setText(const QString& text);
    const QString& text() const { return text_; }
    // Whether the document shows text().
    bool isComplete() const { return isComplete_; }

Q_SIGNALS:
    void textCompleted();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyLook();
    void takeDocument(QTextDocument* document);
    void fitHeightToText();

    Sizing sizing_;
    QString text_;
    bool isComplete_ = false;
    quint64 generation_ = 0;
    int fittedWidth_ = -1;
};

// One titled box of text: the title (15 px semibold, shown as it is) over a
// rounded box in the text background colour with a separator-coloured outline.
// The box holds a LicenseTextView: as tall as the text, or (`isScrollable`)
// 360 px high and scrolling by itself.
class LegalTextSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int scrollableHeight = 360;

    LegalTextSection(std::optional<QString> title, const QString& text, bool isScrollable, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    LicenseTextView* textView() const { return textView_; }

private:
    QLabel* titleLabel_ = nullptr;
    LicenseTextView* textView_ = nullptr;
};

// The licences page: heading and version note, the link to the corresponding
// source (only for an https "VXThirdPartySourceURL"), libVLC's notice, the
// GNU LGPL 2.1, and the collapsed "Third-Party Notices" with every shipped
// library. The notice and the LGPL are read at construction; the further
// notices once, off the main thread, the first time the group is expanded,
// and kept for the life of the view. The heading, link and group label follow
// the in-app language. Logs and reports nothing. Main thread only.
class OpenSourceLicensesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 560;
    static constexpr int minimumHeight = 480;
    static constexpr int loadingMinimumHeight = 180;

    struct Dependencies {
        InfoBundle info = InfoBundle::main();
        // Where the licence texts are (see OpenSourceLicenseTexts).
        QString resourceRoot = QStringLiteral(":");
        // Reads the further notices; runs on the global thread pool. Empty: the
        // notices of every shipped library under `resourceRoot`.
        std::function<QString()> loadThirdPartyNotices;
        // Opens the source address; empty: the desktop's default handler.
        std::function<void(const QUrl&)> openURL;
    };

    explicit OpenSourceLicensesView(QWidget* parent = nullptr);
    explicit OpenSourceLicensesView(Dependencies dependencies, QWidget* parent = nullptr);
    ~OpenSourceLicensesView() override;

    bool isShowingThirdPartyNotices() const { return isShowingThirdPartyNotices_; }
    // What the group's disclosure button does.
    void setShowingThirdPartyNotices(bool showing);
    // Absent until loaded; an empty text counts as loaded.
    const std::optional<QString>& thirdPartyNotices() const { return thirdPartyNotices_; }
    bool isLoadingThirdPartyNotices() const { return isLoading_; }

    const QString& notice() const { return notice_; }
    const QString& license() const { return license_; }
    const std::optional<QUrl>& sourceURL() const { return sourceURL_; }

    // The parts tests look at.
    QLabel* headingLabel() const { return heading_; }
    QLabel* versionNoteLabel() const { return versionNote_; }
    QToolButton* sourceLink() const { return sourceLink_; } // none without an address
    QToolButton* disclosureButton() const { return disclosure_; }
    LegalTextSection* noticeSection() const { return noticeSection_; }
    LegalTextSection* licenseSection() const { return licenseSection_; }
    QWidget* loadingView() const { return loadingView_; }
    LegalTextSection* thirdPartySection() const { return thirdPartySection_; }

Q_SIGNALS:
    // The further notices have arrived (once per view).
    void thirdPartyNoticesLoaded();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void retranslate();
    void loadThirdPartyNoticesIfNeeded();
    void showThirdPartyContent();

    Dependencies dependencies_;
    bool isShowingThirdPartyNotices_ = false;
    std::optional<QString> thirdPartyNotices_;
    bool isLoading_ = false;
    QString notice_;
    QString license_;
    std::optional<QUrl> sourceURL_;

    QLabel* heading_ = nullptr;
    QLabel* versionNote_ = nullptr;
    QToolButton* sourceLink_ = nullptr;
    LegalTextSection* noticeSection_ = nullptr;
    LegalTextSection* licenseSection_ = nullptr;
    QToolButton* disclosure_ = nullptr;
    QWidget* disclosureContent_ = nullptr;
    QVBoxLayout* disclosureLayout_ = nullptr;
    QWidget* loadingView_ = nullptr;
    VXLoadingIndicator* loadingIndicator_ = nullptr;
    LegalTextSection* thirdPartySection_ = nullptr;
};

} // namespace vx
