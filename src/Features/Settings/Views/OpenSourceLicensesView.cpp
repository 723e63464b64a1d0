/*
 * Builds the scrolling licence page: heading and version, an optional source link, two texts shown
 * in full, and a collapsible section with the third-party notices. The two texts are read while
 * the view is constructed; the notices are loaded on a pool thread at the first expansion and put
 * in when they arrive. Each text ends in a LicenseTextView, which builds the document of a long
 * text on a pool thread and takes it over on the main thread. Colours are copied into the widgets'
 * palettes, so changeEvent has to set them again when the application palette changes.
 */
#include "Features/Settings/Views/OpenSourceLicensesView.h"

#include "Features/Settings/Views/OpenSourceLicenseTexts.h"
#include "Features/Settings/Views/ThirdPartyLibraries.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/ExternalUrlOpening.h"
#include "Shared/UI/Indicators/ActivityIndicators.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextDocumentLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QtMath>

#include <memory>
#include <utility>

namespace vx {

namespace {

    constexpr int pageInset = 28;
    constexpr int pageSpacing = 20;
    constexpr int headingSpacing = 6;
    constexpr int sectionSpacing = 10;
    constexpr int boxInset = 14;
    constexpr qreal boxCornerRadius = 10;
    constexpr int disclosureContentTopInset = 10;
    // From this length on a text's document is built off the main thread.
    constexpr qsizetype longTextLength = 64 * 1024;

    QFont systemFont(int pixelSize, QFont::Weight weight)
    {
        QFont font = QApplication::font();
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        return font;
    }

    QFont monospacedFont(int pixelSize, QFont::Weight weight)
    {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        return font;
    }

    QColor primaryTextColor()
    {
        // The Active group is read so that the text does not dim when the window loses focus.
        return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    }

    QColor secondaryTextColor()
    {
        return QApplication::palette().color(QPalette::Active, QPalette::PlaceholderText);
    }

    void setTextColor(QWidget* widget, const QColor& color)
    {
        // Labels draw with WindowText and tool buttons with ButtonText; setting all three roles
        // lets one helper serve both.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        palette.setColor(QPalette::ButtonText, color);
        widget->setPalette(palette);
    }

    // The rounded box behind a section's text.
    class LegalTextBox final : public QWidget {
    public:
        explicit LegalTextBox(QWidget* parent)
            : QWidget(parent)
        {
            auto* layout = new QVBoxLayout(this);
            layout->setContentsMargins(boxInset, boxInset, boxInset, boxInset);
            layout->setSpacing(0);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // Half a pixel in on each side centres the 1 px pen on whole pixels: in a box 100 wide
            // the frame runs from 0.5 to 99.5 and the stroke covers 0 to 100 without being
            // clipped.
            const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath path;
            path.addRoundedRect(frame, boxCornerRadius, boxCornerRadius);
            const QPalette palette = QApplication::palette();
            painter.fillPath(path, palette.color(QPalette::Active, QPalette::Base));
            painter.setPen(QPen(palette.color(QPalette::Active, QPalette::Mid), 1));
            painter.drawPath(path);
        }
    };

    // A document built off the main thread on its way to the view. One nobody
    // takes (a newer text, or the view gone) is deleted on the main thread.
    struct DocumentHandoff {
        explicit DocumentHandoff(QTextDocument* document)
            : document(document)
        {
        }
        ~DocumentHandoff()
        {
            // The last reference can go on any thread, and a document must be deleted on the
            // thread it lives in; deleteLater posts the deletion there.
            if (document)
                document->deleteLater();
        }
        // Null once a view has taken the document over, which leaves the destructor nothing to do.
        QTextDocument* document;
    };

    // The link's symbol: a filled circle with an arrow pointing down.
    QIcon downloadSymbol(const QColor& color, qreal devicePixelRatio)
    {
        constexpr int side = 14;
        // The pixmap holds side times the ratio in device pixels, 28 x 28 at ratio 2, while the
        // painter goes on working in 14 x 14 logical units.
        QPixmap pixmap(QSize(side, side) * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(0, 0, side, side));
        QPen arrow(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(arrow);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(side / 2.0, 3.5), QPointF(side / 2.0, side - 4.0));
        // With side 14 the stem ends at (7, 10), and the head runs from (4.5, 7) through that
        // point to (9.5, 7).
        painter.drawPolyline(
            QPolygonF({ QPointF(4.5, side / 2.0), QPointF(side / 2.0, side - 4.0), QPointF(side - 4.5, side / 2.0) }));
        return QIcon(pixmap);
    }

} // namespace

// --- LicenseTextView -----------------------------------------------------------------

LicenseTextView::LicenseTextView(const QString& text, Sizing sizing, QWidget* parent)
    : QPlainTextEdit(parent)
    , sizing_(sizing)
{
    setReadOnly(true);
    // Has to follow setReadOnly, which resets these flags to mouse selection alone.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (sizing_ == Sizing::FitsText) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Takes no room until fitHeightToText knows the real height, which needs a complete text
        // and a width.
        setFixedHeight(0);
    } else {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    setFont(monospacedFont(11, QFont::Normal));
    document()->setDocumentMargin(0);
    applyLook();
    setText(text);
}

void LicenseTextView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // A hidden view may not have its final width yet; showEvent catches up.
    if (isVisible())
        fitHeightToText();
}

void LicenseTextView::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    fitHeightToText();
}

// Sets the height to that of all wrapped lines: block heights adding up to 300.4 give 301 + 1 =
// 302 px plus the contents margins. The new height causes another resizeEvent, which stops at the
// width test because the viewport is still as wide as fittedWidth_; without that test the text
// would be measured again for each height change.
void LicenseTextView::fitHeightToText()
{
    if (sizing_ != Sizing::FitsText || !isComplete() || viewport()->width() == fittedWidth_)
        return;
    fittedWidth_ = viewport()->width();
    // Lays every block out at the new width, once.
    qreal height = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        height += blockBoundingRect(block).height();
    // One pixel more than the lines: the plain-text view counts a last line
    // that ends exactly at its bottom edge as not fully visible and would scroll.
    setFixedHeight(qCeil(height) + 1 + contentsMargins().top() + contentsMargins().bottom());
}

void LicenseTextView::applyLook()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, secondaryTextColor());
    // Transparent, so that the rounded box behind the view shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
}

void LicenseTextView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // PaletteChange is left alone because the setPalette in applyLook raises it.
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyLook();
}

void LicenseTextView::setText(const QString& text)
{
    // The generation test lets the very first text through even when it equals the initial text_,
    // as an empty one does; otherwise nothing below would run for it.
    if (text == text_ && generation_ != 0)
        return;
    text_ = text;
    const quint64 generation = ++generation_;
    // No viewport has this width, so the next fitHeightToText measures again even if the width is
    // the same as for the old text.
    fittedWidth_ = -1;
    // A text of 65,536 UTF-16 units still takes this direct way; one of 65,537 goes to the pool.
    if (text_.size() <= longTextLength) {
        setPlainText(text_);
        isComplete_ = true;
        verticalScrollBar()->setValue(0);
        if (isVisible())
            fitHeightToText();
        // For a short text passed to the constructor this fires before anyone can have connected
        // to the signal.
        Q_EMIT textCompleted();
        return;
    }
    // Keeps fitHeightToText from sizing the view to the emptied document while the new one is
    // being built.
    isComplete_ = false;
    clear();
    // Built where it runs, then handed to the main thread (moveToThread pushes
    // from the object's own thread). Layout waits for the view's width.
    QThread* mainThread = thread();
    // The task gets copies of the text, font and wrap option, so it never reaches into the view,
    // which may change or be gone while it runs.
    auto build = [text = text_, font = font(), option = document()->defaultTextOption(), mainThread] {
        auto* document = new QTextDocument;
        document->setUndoRedoEnabled(false);
        document->setDefaultFont(font);
        document->setDefaultTextOption(option);
        document->setDocumentMargin(0);
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
        document->setPlainText(text);
        // The worker's last touch: from here on the document belongs to the main thread.
        document->moveToThread(mainThread);
        return std::make_shared<DocumentHandoff>(document);
    };
    using Result = std::shared_ptr<DocumentHandoff>;
    // A child of the view, so it dies with it: the handler then never runs, and the unclaimed
    // document is deleted by DocumentHandoff.
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        const Result handoff = watcher->result();
        // If text A is building as generation 1 when text B makes it 2, A's result fails this test
        // and stays in the handoff, to be deleted there.
        if (generation == generation_)
            takeDocument(std::exchange(handoff->document, nullptr));
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), std::move(build)));
}

void LicenseTextView::takeDocument(QTextDocument* document)
{
    // The first document belongs to the view's text control, which deletes it.
    QTextDocument* previous = this->document();
    // A document from an earlier call is a child of the view and would pile up until the view
    // went; it is released only after setDocument has switched away from it.
    const bool ownsPrevious = previous->parent() == this;
    document->setParent(this);
    setDocument(document);
    if (ownsPrevious)
        previous->deleteLater();
    isComplete_ = true;
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    if (isVisible())
        fitHeightToText();
    Q_EMIT textCompleted();
}

// --- LegalTextSection ----------------------------------------------------------------

LegalTextSection::LegalTextSection(
    std::optional<QString> title, const QString& text, bool isScrollable, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(sectionSpacing);
    if (title) {
        titleLabel_ = new QLabel(*title, this);
        titleLabel_->setTextFormat(Qt::PlainText);
        titleLabel_->setFont(systemFont(15, QFont::DemiBold));
        setTextColor(titleLabel_, primaryTextColor());
        layout->addWidget(titleLabel_);
    }
    auto* box = new LegalTextBox(this);
    textView_ = new LicenseTextView(
        text, isScrollable ? LicenseTextView::Sizing::Scrolls : LicenseTextView::Sizing::FitsText, box);
    // A scrolling text keeps a fixed height with its own scroll bar, whereas the other kind sizes
    // itself and lets the page scroll.
    if (isScrollable)
        textView_->setFixedHeight(scrollableHeight);
    box->layout()->addWidget(textView_);
    layout->addWidget(box);
}

// --- OpenSourceLicensesView ----------------------------------------------------------

OpenSourceLicensesView::OpenSourceLicensesView(QWidget* parent)
    : OpenSourceLicensesView(Dependencies {}, parent)
{
}

OpenSourceLicensesView::OpenSourceLicensesView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , dependencies_(std::move(dependencies))
{
    notice_ = OpenSourceLicenseTexts::loadResourceText(QString::fromLatin1(OpenSourceLicenseTexts::playerNoticeName),
        QStringLiteral("txt"), dependencies_.resourceRoot);
    license_ = OpenSourceLicenseTexts::loadResourceText(
        QString::fromLatin1(OpenSourceLicenseTexts::lgplName), QStringLiteral("txt"), dependencies_.resourceRoot);
    // Has to be known before build(), which creates the link only when there is an address.
    // retranslate() comes last because it fills widgets that build() makes.
    sourceURL_ = OpenSourceLicenseTexts::correspondingSourceURL(dependencies_.info);
    build();
    retranslate();
}

OpenSourceLicensesView::~OpenSourceLicensesView() = default;

void OpenSourceLicensesView::build()
{
    setMinimumSize(minimumWidth, minimumHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("OpenSourceLicensesScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The page takes the width of the scroll area, so narrowing the window rewraps the texts and
    // changes their heights.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setBackgroundRole(QPalette::Window);
    outer->addWidget(scroll);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("OpenSourceLicensesPage"));
    page->setBackgroundRole(QPalette::Window);
    page->setAutoFillBackground(true);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(pageInset, pageInset, pageInset, pageInset);
    stack->setSpacing(pageSpacing);

    auto* headingStack = new QVBoxLayout;
    headingStack->setSpacing(headingSpacing);
    heading_ = new QLabel(page);
    heading_->setTextFormat(Qt::PlainText);
    heading_->setFont(systemFont(24, QFont::Bold));
    versionNote_ = new QLabel(OpenSourceLicenseTexts::versionNote(), page);
    versionNote_->setTextFormat(Qt::PlainText);
    versionNote_->setFont(monospacedFont(12, QFont::Medium));
    headingStack->addWidget(heading_);
    headingStack->addWidget(versionNote_);
    stack->addLayout(headingStack);

    if (sourceURL_) {
        sourceLink_ = new QToolButton(page);
        sourceLink_->setObjectName(QStringLiteral("DownloadCorrespondingSourceLink"));
        sourceLink_->setAutoRaise(true);
        sourceLink_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        sourceLink_->setCursor(Qt::PointingHandCursor);
        sourceLink_->setFont(systemFont(13, QFont::DemiBold));
        sourceLink_->setToolTip(sourceURL_->toString());
        connect(sourceLink_, &QToolButton::clicked, this, [this] {
            // The address is dereferenced unchecked: this button exists only when sourceURL_ holds
            // one.
            if (dependencies_.openURL)
                dependencies_.openURL(*sourceURL_);
            else
                openExternalUrl(*sourceURL_);
        });
        stack->addWidget(sourceLink_, 0, Qt::AlignLeading);
    }

    noticeSection_ = new LegalTextSection(OpenSourceLicenseTexts::playerNoticeTitle(), notice_, false, page);
    stack->addWidget(noticeSection_);
    licenseSection_ = new LegalTextSection(QStringLiteral("GNU LGPL 2.1"), license_, false, page);
    stack->addWidget(licenseSection_);

    auto* group = new QVBoxLayout;
    group->setSpacing(0);
    disclosure_ = new QToolButton(page);
    disclosure_->setObjectName(QStringLiteral("ThirdPartyNoticesDisclosure"));
    disclosure_->setAutoRaise(true);
    disclosure_->setArrowType(Qt::RightArrow);
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setFont(systemFont(15, QFont::DemiBold));
    connect(disclosure_, &QToolButton::clicked, this,
        [this] { setShowingThirdPartyNotices(!isShowingThirdPartyNotices_); });
    group->addWidget(disclosure_, 0, Qt::AlignLeading);

    disclosureContent_ = new QWidget(page);
    disclosureLayout_ = new QVBoxLayout(disclosureContent_);
    disclosureLayout_->setContentsMargins(0, disclosureContentTopInset, 0, 0);
    disclosureLayout_->setSpacing(0);
    loadingView_ = new QWidget(disclosureContent_);
    loadingView_->setMinimumHeight(loadingMinimumHeight);
    auto* loadingLayout = new QHBoxLayout(loadingView_);
    loadingIndicator_ = new VXLoadingIndicator(24, loadingView_);
    loadingLayout->addWidget(loadingIndicator_, 0, Qt::AlignCenter);
    disclosureLayout_->addWidget(loadingView_);
    disclosureContent_->setVisible(false);
    group->addWidget(disclosureContent_);
    stack->addLayout(group);
    stack->addStretch(1);

    scroll->setWidget(page);

    setTextColor(heading_, primaryTextColor());
    setTextColor(versionNote_, secondaryTextColor());
    setTextColor(disclosure_, primaryTextColor());
}

void OpenSourceLicensesView::retranslate()
{
    heading_->setText(localizedText(QStringLiteral("Open Source Licenses")));
    disclosure_->setText(localizedText(QStringLiteral("Third-Party Notices")));
    if (sourceLink_) {
        sourceLink_->setText(localizedText(QStringLiteral("Download Corresponding Source")));
        // The icon is a pixmap with the colour drawn in, so it is made anew here; that is why
        // changeEvent calls retranslate() for a palette change as well.
        sourceLink_->setIcon(downloadSymbol(QApplication::palette().color(QPalette::Link), devicePixelRatioF()));
        setTextColor(sourceLink_, QApplication::palette().color(QPalette::Link));
    }
}

void OpenSourceLicensesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::ApplicationPaletteChange) {
        setTextColor(heading_, primaryTextColor());
        setTextColor(versionNote_, secondaryTextColor());
        setTextColor(disclosure_, primaryTextColor());
        // The text views refresh their own colours, so only the section titles are left to do; the
        // third-party section has none.
        for (LegalTextSection* section : findChildren<LegalTextSection*>()) {
            if (section->titleLabel())
                setTextColor(section->titleLabel(), primaryTextColor());
        }
        retranslate();
    }
}

void OpenSourceLicensesView::setShowingThirdPartyNotices(bool showing)
{
    if (isShowingThirdPartyNotices_ == showing)
        return;
    // Set first, since loadThirdPartyNoticesIfNeeded reads it and does nothing for a collapsed
    // section. The content is updated before the load starts, so that the indicator shows during
    // the wait.
    isShowingThirdPartyNotices_ = showing;
    disclosure_->setArrowType(showing ? Qt::DownArrow : Qt::RightArrow);
    disclosureContent_->setVisible(showing);
    showThirdPartyContent();
    loadThirdPartyNoticesIfNeeded();
}

void OpenSourceLicensesView::loadThirdPartyNoticesIfNeeded()
{
    // One read for the life of the view: a collapse while it runs does not
    // stop it, and expanding again waits for the same read.
    if (!isShowingThirdPartyNotices_ || thirdPartyNotices_ || isLoading_)
        return;
    isLoading_ = true;
    std::function<QString()> load = dependencies_.loadThirdPartyNotices;
    if (!load) {
        load = [root = dependencies_.resourceRoot] { return composeThirdPartyNotices(thirdPartyLibraries(), root); };
    }
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        watcher->deleteLater();
        isLoading_ = false;
        // A run that threw leaves no result, and result() would then rethrow. The empty string
        // stands in for it and still counts as loaded, so later expansions do not try again.
        thirdPartyNotices_ = watcher->future().resultCount() > 0 ? watcher->result() : QString();
        showThirdPartyContent();
        Q_EMIT thirdPartyNoticesLoaded();
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), std::move(load)));
}

void OpenSourceLicensesView::showThirdPartyContent()
{
    // An optional without a value means not loaded yet, which is different from notices that came
    // out empty.
    if (!thirdPartyNotices_) {
        loadingView_->setVisible(true);
        return;
    }
    loadingView_->setVisible(false);
    if (!thirdPartySection_) {
        thirdPartySection_ = new LegalTextSection(std::nullopt, *thirdPartyNotices_, true, disclosureContent_);
        disclosureLayout_->addWidget(thirdPartySection_);
    } else {
        // Runs at each later expand or collapse as well; setText returns at once for an unchanged
        // text, so the scroll position survives.
        thirdPartySection_->textView()->setText(*thirdPartyNotices_);
    }
}

} // namespace vx
