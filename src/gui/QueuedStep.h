#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QWidget;
class TEncoderQueue;

// While it exists, its dialog waits for work done elsewhere: the buttons are disabled, a busy
// cursor shows, and the dialog cannot be closed, so nothing the work will still use goes away and
// nothing it writes is read meanwhile. The event loop runs on, so the window keeps painting.
class TDialogBusy final : public QObject {
public:
    explicit TDialogBusy(QWidget& dialog);
    ~TDialogBusy() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPointer<QAbstractButton>> disabled_;
};

// Runs a dialog's step as a job on the encoder queue, behind the PMS requests already waiting,
// and hands the outcome back to the GUI thread; the dialog is busy meanwhile. work runs on the
// queue's thread: it must capture values and the service's objects, never the dialog. done runs
// on the GUI thread with the error text (empty when work succeeded), and only while the dialog
// still exists; without done an error goes to the standard error box.
void RunQueued(QWidget& dialog, TEncoderQueue& queue, std::function<void()> work,
               std::function<void(const std::string& error)> done = {});

// The standard error box for a failed step.
void ShowStepError(const std::string& error);

// The same for a step with a result, given to succeeded; an error goes to failed, or without it
// to the standard error box.
template <typename Result>
void RunQueued(QWidget& dialog, TEncoderQueue& queue, std::function<Result()> work,
               std::function<void(const Result&)> succeeded,
               std::function<void(const std::string& error)> failed = {}) {
    auto result = std::make_shared<std::optional<Result>>();
    RunQueued(
        dialog, queue, [work = std::move(work), result] { *result = work(); },
        [result, succeeded = std::move(succeeded),
         failed = std::move(failed)](const std::string& error) {
            if (result->has_value()) {
                succeeded(**result);
            } else if (failed) {
                failed(error);
            } else {
                ShowStepError(error);
            }
        });
}
