/*
 * Turns a file dialog's signals into a single answer, given to a callback or awaited by a
 * coroutine. The coroutine version builds on the callback one through a relay object, whose signal
 * resumes it.
 */
#include "Shared/UI/Windows/FileDialogAnswer.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

#include <memory>
#include <utility>

namespace vx {

namespace {

    // Carries an answer out of the dialog's signals to the awaiting coroutine.
    class AnswerRelay : public QObject {
        Q_OBJECT
    public:
        FileDialogAnswer answer;
        bool answeredAlready = false;

    Q_SIGNALS:
        void answered();
    };

} // namespace

void openFileDialog(QFileDialog* dialog, std::function<void(const FileDialogAnswer&)> answered)
{
    // Shared by both connections below, so whichever signal comes first uses up the callable. It
    // is emptied before the call, so deleting the dialog inside the callback reports nothing more.
    auto pending = std::make_shared<std::function<void(const FileDialogAnswer&)>>(std::move(answered));
    const auto report = [pending](const FileDialogAnswer& answer) {
        if (const auto once = std::exchange(*pending, {}))
            once(answer);
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, report](int result) {
        if (result != QDialog::Accepted) {
            report(std::nullopt);
            return;
        }
        report(dialog->selectedUrls());
    });
    QObject::connect(dialog, &QObject::destroyed, [report] { report(std::nullopt); });
    if (dialog->parentWidget()) {
        dialog->open();
        return;
    }
    // open() would make it window-modal on nothing.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setResult(0);
    dialog->show();
}

QCoro::Task<FileDialogAnswer> fileDialogAnswer(QFileDialog* dialog)
{
    // Owned by this frame: a queued resume cannot outlive it.
    auto relay = std::make_unique<AnswerRelay>();
    // The coroutine may be destroyed while the dialog is still open; the late answer is then
    // dropped.
    QPointer<AnswerRelay> target(relay.get());
    openFileDialog(dialog, [target](const FileDialogAnswer& answer) {
        if (!target)
            return;
        target->answer = answer;
        target->answeredAlready = true;
        Q_EMIT target->answered();
    });
    // An answer given before the wait begins has already emitted the signal, and awaiting it then
    // would never resume.
    if (!relay->answeredAlready)
        co_await qCoro(relay.get(), &AnswerRelay::answered);
    co_return relay->answer;
}

} // namespace vx

#include "FileDialogAnswer.moc"
