/*
 * Lets a dialog run a step on the encoder queue's thread while its window keeps painting but
 * accepts no input. RunQueued puts a TDialogBusy on the dialog and submits the work. When the
 * queue calls back, it posts End to the GUI thread through the application object. End removes the
 * guard and reports the outcome. Step holds guarded pointers, so a dialog or guard destroyed in
 * the meantime is simply skipped.
 */
#include "gui/QueuedStep.h"

#include "gui/MessageBoxes.h"
#include "host/queue/EncoderQueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TDialogBusy::TDialogBusy(QWidget& dialog) : QObject(&dialog) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->isEnabled()) {
            button->setEnabled(false);
            // Only buttons that this guard disabled are remembered, so a button that was already
            // disabled stays disabled when the guard goes away.
            disabled_.emplace_back(button);
        }
    }
    dialog.installEventFilter(this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

TDialogBusy::~TDialogBusy() {
    QApplication::restoreOverrideCursor();
    for (const auto& button : disabled_) {
        // A button destroyed in the meantime reads as null here and is skipped.
        if (button) {
            button->setEnabled(true);
        }
    }
}

bool TDialogBusy::eventFilter(QObject* watched, QEvent* event) {
    const bool escape = event->type() == QEvent::KeyPress &&
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    // Swallows close requests and also Escape, which a QDialog would otherwise turn into reject.
    if (event->type() == QEvent::Close || escape) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ShowStepError(const std::string& error) {
    ShowErrorBox(QString::fromUtf8(error));
}

namespace {

// The GUI thread's side of one step: what to give back when the job is over.
struct Step {
    QPointer<QWidget> dialog;
    QPointer<TDialogBusy> busy;
    std::function<void(const std::string&)> done;
};

void End(Step& step, const std::string& error) {
    delete step.busy.data();  // gone already when the dialog was destroyed after all
    if (!step.dialog) {
        return;  // nobody is left to tell
    }
    if (step.done) {
        step.done(error);
    } else if (!error.empty()) {
        ShowStepError(error);
    }
}

}  // namespace

void RunQueued(QWidget& dialog, TEncoderQueue& queue, std::function<void()> work,
               std::function<void(const std::string& error)> done) {
    auto step = std::make_shared<Step>();
    step->dialog = &dialog;
    step->busy = new TDialogBusy(dialog);
    step->done = std::move(done);
    queue.Submit([step = std::move(step), work = std::move(work)](bool start) mutable {
        // Stays the error when the queue passes false and the work never runs; it is cleared only
        // after work returns.
        std::string error = "服务已停止";
        if (start) {
            try {
                work();
                error.clear();
            } catch (const std::exception& failure) {
                // An empty what() becomes "?", because an empty error means success to done.
                error = *failure.what() ? failure.what() : "?";
            } catch (...) {
                error = "?";
            }
        }
        // The application object outlives every dialog; the step goes back whole to its thread.
        QMetaObject::invokeMethod(
            qApp, [step = std::move(step), error] { End(*step, error); }, Qt::QueuedConnection);
    });
}
