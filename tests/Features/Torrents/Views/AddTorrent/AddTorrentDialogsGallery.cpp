// Renders the add-torrent dialog pieces, light and dark, into PNG files so they
// can be looked at against their measures (not a test):
//   add_torrent_dialogs_gallery [output folder, default <build>/screenshots/dialogs]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationSheet.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationWindow.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationWindowPresenter.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheet.h"
#include "Features/Torrents/Views/AddTorrent/GroupPickerPopupContent.h"
#include "Features/Torrents/Views/AddTorrent/MagnetLinkTextEditor.h"
#include "Features/Torrents/Views/AddTorrent/ScheduledStartPicker.h"
#include "Features/Torrents/Views/AddTorrent/TorrentStartModePickerPopupContent.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

// The panel behind the popups and fields: the window colour, some padding.
class Backdrop : public QWidget {
public:
    // Adding the content to the layout makes it a child of this widget. That is why callers create
    // the content with new and keep the Backdrop itself on the stack: leaving the block deletes
    // both.
    explicit Backdrop(QWidget* content, int padding = 24)
    {
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->addWidget(content);
    }
};

// The rounded "Background" shell with a "Gray-20" outline that the sheet puts
// around the pickers (radius 6) and the editor (radius 8).
class Shell : public QWidget {
public:
    // The content becomes a child and paints after paintEvent has drawn the shell. With the
    // default empty margins it lies right over the outline, so an opaque child would cover it.
    Shell(QWidget* content, qreal radius, QMargins margins = {})
        : radius_(radius)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(margins);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel puts the
        // line exactly on the outer pixels: at a width of 416 it runs from 0.5 to 415.5. Without
        // the inset, half the line would be clipped and the rest blurred.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
        // The fill comes before the stroke so that it can't cover the inner half of the outline.
        // Both colours are looked up on each paint, not stored in the constructor.
        painter.fillPath(shape, vx::assetColor(vx::ColorResource::Background));
        painter.setPen(QPen(vx::assetColor(vx::ColorResource::Gray20), 1));
        painter.drawPath(shape);
    }

private:
    qreal radius_;
};

// Measures, shows, grabs and hides the widget again, so the same widget can be changed and saved a
// second time. Returns false when the PNG can't be written.
bool save(QWidget* widget, const QString& folder, const QString& name)
{
    widget->adjustSize();
    // Shown once so scroll ranges and wrapped text reflect the final size.
    widget->show();
    // Layout and paint work is queued by show, so it has to be delivered before the grab.
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + ".png");
    const bool ok = widget->grab().save(path);
    widget->hide();
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Offscreen there is no pointer to rest on a row, so the enter event is made by hand. It is
// delivered before this returns, and no leave event follows it.
void hover(QWidget* row)
{
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(row, &enter);
}

// The shown name is derived from the path, so the two can't disagree. The size is in bytes, and a
// file counts as selected unless told otherwise.
vx::TorrentImportFileEntry galleryFile(const QString& path, qint64 size, bool selected = true)
{
    vx::TorrentImportFileEntry entry;
    entry.path = path;
    entry.name = vx::TorrentImportFileEntry::nameForPath(path);
    entry.size = size;
    entry.isSelected = selected;
    return entry;
}

// The confirmation sheet at the height it asks of its panel.
bool saveSheet(const vx::TorrentImportDraft& draft, const QString& folder, const QString& name,
    const std::function<void(vx::AddTorrentConfirmationWindowModel&, vx::AddTorrentConfirmationSheet&)>& setUp = {})
{
    // A fixed clock keeps the pictures the same from run to run and decides which schedules are
    // past: 14:00 on this day is, 09:05 on the next day isn't.
    const QDateTime now(QDate(2025, 3, 10), QTime(14, 37, 52));
    // Declared before the sheet, which keeps a pointer to it, so that the sheet is destroyed
    // first.
    vx::AddTorrentConfirmationWindowModel model;
    model.setDraft(draft);
    vx::AddTorrentConfirmationSheet sheet(&model, nullptr, [now] { return now; });
    sheet.show();
    QApplication::processEvents();
    // After showing: a popup opened earlier would close as the sheet's window appears.
    if (setUp)
        setUp(model, sheet);
    // The height is asked for after setUp, because setUp may change what the sheet has to show.
    // The events that follow let the new size reach the children before the grab.
    sheet.resize(vx::AddTorrentConfirmationSheet::width, sheet.preferredContentHeight());
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + ".png");
    bool ok = sheet.grab().save(path);
    // The popover is saved as a picture of its own, and only if it is open and the sheet's picture
    // was written. The printed result then stands for both files.
    if (ok && sheet.healthPopover() && sheet.healthPopover()->isVisible())
        ok = sheet.healthPopover()->grab().save(QDir(folder).filePath(name + "_popover.png"));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Declared ahead because renderSheets calls it, while its body needs savePanel, which is defined
// further down.
bool renderPanels(const QString& folder, const QString& suffix, const vx::TorrentImportDraft& ready);

bool renderSheets(const QString& folder, const QString& suffix)
{
    using Mode = vx::TorrentImportStartMode;
    // A 64-bit type keeps the products below from overflowing: 5900 * MiB is 6186598400, more than
    // a 32-bit int can hold.
    const qint64 MiB = 1024 * 1024;
    vx::TorrentImportDraft ready = vx::TorrentImportDraft::makeEmpty(QDir::homePath() + "/Downloads/Torrents");
    ready.source = vx::TorrentImportSource::torrentFile(QUrl::fromLocalFile("/tmp/ubuntu.torrent"));
    ready.displayName = "ubuntu-24.04.1-desktop-amd64";
    ready.files = vx::TorrentImportFileEntries {
        galleryFile("ubuntu/ubuntu-24.04.1-desktop-amd64.iso", 5900 * MiB),
        galleryFile("ubuntu/SHA256SUMS", 2 * 1024),
        galleryFile("ubuntu/SHA256SUMS.gpg", 833, false),
        galleryFile(
            "ubuntu/release-notes/a very long file name that does not fit on one line of the list.txt", 12 * 1024),
        galleryFile("ubuntu/README", 4 * 1024),
        galleryFile("ubuntu/extras/wallpaper.png", 3 * MiB),
    };
    // The count is a field of its own and doesn't follow the list, so it is set after the files
    // are in place.
    ready.fileCount = ready.files->size();
    ready.availableSpaceBytes = 210LL * 1024 * MiB;
    ready.peers = 128;
    ready.seeds = 61;
    ready.healthText = "Good";

    bool ok = saveSheet(ready, folder, "sheet_ready_" + suffix);
    // The &= operator always evaluates its right side, so one failed picture doesn't stop the rest
    // from being rendered.
    ok &= renderPanels(folder, suffix, ready);

    // This draft gets no file list, peers, seeds or health text. The two flags set on the model
    // mark those details as still being looked up.
    vx::TorrentImportDraft resolving = vx::TorrentImportDraft::makeEmpty(QDir::homePath() + "/Downloads");
    resolving.source = vx::TorrentImportSource::magnet("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567");
    resolving.displayName = "0123456789abcdef0123456789abcdef01234567";
    resolving.availableSpaceBytes = 210LL * 1024 * MiB;
    ok &= saveSheet(resolving, folder, "sheet_resolving_" + suffix, [](auto& model, auto&) {
        model.setResolvingFileDetails(true);
        model.setResolvingSwarmDetails(true);
    });

    // Too little space, a schedule that has passed, three tags, a long name and path.
    vx::TorrentImportDraft tight = ready;
    tight.displayName = "A torrent whose name is far too long to be shown on one line of the summary card";
    tight.downloadPath = "/media/backup/some/deeply/nested/folder/structure/that/goes/on/and/on/Downloads";
    // The selected files need about 5903 MiB and only 2048 MiB are free. The unselected .gpg file
    // doesn't count towards the need.
    tight.availableSpaceBytes = 2LL * 1024 * MiB;
    tight.healthText = "Poor";
    tight.startMode = Mode::ScheduleDownload;
    tight.scheduledStartDate = QDateTime(QDate(2025, 3, 10), QTime(14, 0));
    for (const auto label :
        { vx::TorrentFinderLabel::Red, vx::TorrentFinderLabel::Blue, vx::TorrentFinderLabel::Green })
        tight.toggleFinderLabel(label);
    ok &= saveSheet(tight, folder, "sheet_no_space_past_schedule_" + suffix);

    // A future schedule, one tag, the tags popup open, submitting.
    vx::TorrentImportDraft scheduled = ready;
    scheduled.healthText = "Fair";
    scheduled.startMode = Mode::ScheduleDownload;
    scheduled.scheduledStartDate = QDateTime(QDate(2025, 3, 11), QTime(9, 5));
    scheduled.toggleFinderLabel(vx::TorrentFinderLabel::Orange);
    // The loop variable must be a reference, or only copies of the entries would be deselected.
    for (auto& file : *scheduled.files)
        file.isSelected = false;
    ok &= saveSheet(scheduled, folder, "sheet_scheduled_nothing_selected_" + suffix,
        [](auto& model, auto&) { model.setShowingGroupPicker(true); });
    // With the help open, saveSheet can write a second file, such as
    // sheet_submitting_help_light_popover.png.
    ok &= saveSheet(ready, folder, "sheet_submitting_help_" + suffix, [](auto& model, auto& sheet) {
        model.setSubmitting(true);
        sheet.setShowingHealthHelp(true);
    });
    return ok;
}

// A whole panel as the presenter shows it, optionally with a popup open.
bool savePanel(const vx::TorrentImportDraft& draft, const QString& folder, const QString& name,
    const std::function<void(vx::AddTorrentConfirmationWindowPresenter&, vx::AddTorrentConfirmationWindowModel&,
        vx::AddTorrentConfirmationSheet&)>& setUp
    = {})
{
    const QDateTime now(QDate(2025, 3, 10), QTime(14, 37, 52));
    vx::AddTorrentConfirmationWindowPresenter presenter([now] { return now; });
    vx::AddTorrentConfirmationWindowModel model;
    model.setDraft(draft);
    // The model only asks for its popups; these handlers pass the request on to the presenter.
    // They capture locals by reference and must be in place before setUp clicks a field.
    model.onShowStartPicker = [&](const QRect& rect) { presenter.showStartPicker(rect, &model); };
    model.onHideStartPicker = [&] { presenter.closeStartPicker(); };
    model.onShowGroupPicker = [&](const QRect& rect) { presenter.showGroupPicker(rect, &model); };
    model.onHideGroupPicker = [&] { presenter.closeGroupPicker(); };
    presenter.present(&model, [] {});
    auto* panel = static_cast<vx::AddTorrentConfirmationWindow*>(presenter.panel(&model));
    // Showing the panel can queue more work while events are being handled, so several rounds are
    // run before setUp touches it and again before the grab.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    if (setUp)
        setUp(presenter, model, *panel->sheet());
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + ".png");
    const bool ok = panel->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    // Closed only after the grab, while the model the presenter was given still exists.
    presenter.close(&model);
    return ok;
}

bool renderPanels(const QString& folder, const QString& suffix, const vx::TorrentImportDraft& ready)
{
    bool ok = savePanel(ready, folder, "panel_" + suffix);
    ok &= savePanel(
        ready, folder, "panel_start_popup_" + suffix, [](auto&, auto&, auto& sheet) { sheet.startField()->click(); });
    vx::TorrentImportDraft scheduled = ready;
    scheduled.startMode = vx::TorrentImportStartMode::ScheduleDownload;
    scheduled.scheduledStartDate = QDateTime(QDate(2025, 3, 10), QTime(14, 0));
    ok &= savePanel(
        scheduled, folder, "panel_past_schedule_group_popup_" + suffix, [](auto&, auto& model, auto& sheet) {
            // The label is set before the click, so the popup opens on a draft that already has
            // it.
            model.updateDraft(
                [](vx::TorrentImportDraft& draft) { draft.toggleFinderLabel(vx::TorrentFinderLabel::Green); });
            sheet.groupField()->click();
        });
    return ok;
}

// The sheet gets empty callbacks because no button is pressed here. It is grabbed at the size it
// gives itself.
bool saveAddSheet(const QString& folder, const QString& name, vx::AddTorrentSheet::Mode mode, const QString& text)
{
    vx::AddTorrentSheet sheet({});
    sheet.setMode(mode);
    sheet.setMagnetLink(text);
    sheet.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + ".png");
    const bool ok = sheet.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

bool renderAddSheets(const QString& folder, const QString& suffix)
{
    using Mode = vx::AddTorrentSheet::Mode;
    QStringList eleven;
    // Pads the number with zeros to 40 hexadecimal digits, the length of an info hash: 11 becomes
    // 39 zeros and a "b". Eleven links are one more than the ten the sheet will process.
    for (int i = 1; i <= 11; ++i)
        eleven << QStringLiteral("magnet:?xt=urn:btih:%1").arg(i, 40, 16, QLatin1Char('0'));
    bool ok = saveAddSheet(folder, "add_sheet_torrent_" + suffix, Mode::Torrent, {});
    ok &= saveAddSheet(folder, "add_sheet_magnet_empty_" + suffix, Mode::Magnet, {});
    ok &= saveAddSheet(folder, "add_sheet_magnet_valid_" + suffix, Mode::Magnet,
        "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=ubuntu-24.04-desktop-amd64.iso");
    ok &= saveAddSheet(folder, "add_sheet_magnet_invalid_" + suffix, Mode::Magnet, "not a link at all");
    ok &= saveAddSheet(folder, "add_sheet_magnet_eleven_" + suffix, Mode::Magnet, eleven.join('\n'));
    return ok;
}

bool renderAll(const QString& folder, const QString& suffix)
{
    using Mode = vx::TorrentImportStartMode;
    bool ok = true;

    {
        auto* content = new vx::TorrentStartModePickerPopupContent(360, Mode::StartNow, true, [](Mode) {});
        hover(content->rowFor(Mode::AddPaused));
        Backdrop backdrop(content);
        ok &= save(&backdrop, folder, "start_mode_popup_" + suffix);
    }
    {
        auto* content = new vx::TorrentStartModePickerPopupContent(360, Mode::ScheduleDownload, false, [](Mode) {});
        Backdrop backdrop(content);
        ok &= save(&backdrop, folder, "start_mode_popup_two_rows_" + suffix);
    }
    {
        // The popup content holds a pointer to this model, so the model is declared first and
        // outlives the backdrop.
        vx::AddTorrentConfirmationWindowModel model;
        auto* content = new vx::GroupPickerPopupContent(360, &model);
        Backdrop backdrop(content);
        ok &= save(&backdrop, folder, "group_popup_no_labels_" + suffix);
        // The popup is already built and saved once. Changing the draft now makes the second
        // picture show how it follows the model.
        model.updateDraft([](vx::TorrentImportDraft& draft) {
            draft.toggleFinderLabel(vx::TorrentFinderLabel::Red);
            draft.toggleFinderLabel(vx::TorrentFinderLabel::Blue);
        });
        ok &= save(&backdrop, folder, "group_popup_red_blue_" + suffix);
    }
    {
        // The sheet's schedule row: day and time side by side, 30 high, 8 apart.
        auto* row = new QWidget;
        row->setFixedSize(360, 30);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        QDateTime stored(QDate(2025, 3, 12), QTime(14, 37));
        const vx::AppLocale locale = vx::AppLocale::fromIdentifier("en_US");
        for (const auto components :
            { vx::ScheduledStartPicker::Components::Date, vx::ScheduledStartPicker::Components::Time }) {
            // The getter returns its own copy of the time and the setter does nothing, so the
            // picker has a fixed value to show.
            vx::ScheduledStartPicker::Binding binding { [stored] { return stored; }, [](const QDateTime&) {} };
            auto* picker = new vx::ScheduledStartPicker({ binding, components, locale, QString() });
            // Equal stretch shares the row evenly: (360 - 8) / 2 gives each picker 176.
            layout->addWidget(new Shell(picker, 6), 1);
        }
        Backdrop backdrop(row);
        ok &= save(&backdrop, folder, "schedule_pickers_" + suffix);
    }
    {
        auto* editor = new vx::MagnetLinkTextEditor;
        editor->setInsets(12, 10);
        editor->setText(
            "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=ubuntu-24.04-desktop-amd64.iso\n"
            "0123456789ABCDEF0123456789ABCDEF01234567\n\"quoted\" -- stays as typed");
        auto* shell = new Shell(editor, 8);
        // The fixed size holds when save adjusts the backdrop. With 24 of padding on each side the
        // picture is 464 by 188.
        shell->setFixedSize(416, 140);
        Backdrop backdrop(shell);
        ok &= save(&backdrop, folder, "magnet_editor_" + suffix);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before that. An empty value counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Taken from the application and not from argv, since Qt removes the options it handles
    // itself, such as -platform.
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args.at(1) : QStringLiteral(VX_GALLERY_OUTPUT_DIR);
    QDir().mkpath(folder);
    bool ok = true;
    for (const char* appearance : { "light", "dark" }) {
        // Applied before any widget of this round is built, so each picture is made wholly in one
        // appearance.
        vx::AppearanceManager::apply(QString::fromLatin1(appearance));
        ok &= renderAll(folder, QString::fromLatin1(appearance));
        ok &= renderSheets(folder, QString::fromLatin1(appearance));
        ok &= renderAddSheets(folder, QString::fromLatin1(appearance));
    }
    return ok ? 0 : 1;
}
