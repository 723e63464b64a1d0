#pragma once

#include "Features/Onboarding/UserAgreementAcceptance.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;

namespace vx {

// "Agree & Continue": a filled rounded button, "Primary-500" while the
// pointer is over it and "Primary-400" otherwise, drawn at 85 % while pressed.
class AgreementPrimaryButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit AgreementPrimaryButton(QWidget* parent = nullptr);
    bool isHovered() const { return isHovered_; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool isHovered_ = false;
};

// The content of the user agreement sheet, 380 px wide: the disclosure
// sentence with its two links, "Agree & Continue" below it and a small close
// control in the top trailing corner. Return runs the agree button, Escape
// the close control. Its texts follow the chosen interface language: they are
// looked up again at every language change. Main thread only.
class UserAgreementView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;

    struct Dependencies {
        std::function<void()> onAgree;
        std::function<void()> onClose;
        // The locale of the texts, asked at construction and at every language
        // change; none: the stored interface language.
        std::function<AppLocale()> locale;
        // Opens a legal page in the default browser; true when the desktop took
        // it. None: openExternalUrl (the desktop, without our descriptors).
        std::function<bool(const QUrl& url)> openURL;
        LegalDocumentAddresses documents = LegalDocumentAddresses::forSettings();
    };

    explicit UserAgreementView(Dependencies dependencies, QWidget* parent = nullptr);

    // The height the content needs at kWidth.
    int fittingHeight() const;

    QLabel* disclosureLabel() const { return disclosure_; }
    AgreementPrimaryButton* agreeButton() const { return agree_; }
    QAbstractButton* closeButton() const { return close_; }
    // True when the sentence showed its links (its translation parsed).
    bool showsLinks() const { return showsLinks_; }

    // A click on a link of the sentence: opens the page in the default browser
    // and logs how that went; the sheet stays either way. True when handled.
    bool openLegalDocument(const QUrl& url);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void placeCloseButton();

    Dependencies deps_;
    QLabel* disclosure_ = nullptr;
    AgreementPrimaryButton* agree_ = nullptr;
    QAbstractButton* close_ = nullptr;
    bool showsLinks_ = false;
};

} // namespace vx
