#include "gui/QueuedStep.h"

#include "gui/MessageBoxes.h"
#include "host/EncoderQueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

// Lives on the GUI thread's side of one step: what to give back when the job is over.
struct Step {
    QPointer<QWidget> dialog;
    std::vector<QPointer<QAbstractButton>> disabled;
    std::function<void(const std::string&)> done;
};

void Begin(Step& step) {
    for (QAbstractButton* button : step.dialog->findChildren<QAbstractButton*>()) {
        if (button->isEnabled()) {
            button->setEnabled(false);
            step.disabled.emplace_back(button);
        }
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void End(Step& step, const std::string& error) {
    QApplication::restoreOverrideCursor();
    if (!step.dialog) {
        return;  // closed meanwhile: nobody is left to tell
    }
    for (const auto& button : step.disabled) {
        if (button) {
            button->setEnabled(true);
        }
    }
    if (step.done) {
        step.done(error);
    } else if (!error.empty()) {
        ShowStepError(error);
    }
}

}  // namespace

void ShowStepError(const std::string& error) { ShowErrorBox(QString::fromUtf8(error)); }

void RunQueued(QWidget& dialog, TEncoderQueue& queue, std::function<void()> work,
               std::function<void(const std::string& error)> done) {
    auto step = std::make_shared<Step>();
    step->dialog = &dialog;
    step->done = std::move(done);
    Begin(*step);
    queue.Submit([step = std::move(step), work = std::move(work)](bool start) mutable {
        std::string error = "服务已停止";
        if (start) {
            try {
                work();
                error.clear();
            } catch (const std::exception& failure) {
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
