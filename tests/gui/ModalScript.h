#pragma once

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

class QAbstractButton;
class QWidget;

// Plays the operator at modal dialogs: each step is offered the active modal widget and returns
// true once it has dealt with it. Steps run from a timer, so they also act inside the nested
// event loops of dialogs opened by the code under test. A step that never matches fails the test
// after ten seconds and the open dialogs are rejected.
class ModalScript final : public QObject {
    Q_OBJECT
public:
    ModalScript();
    ~ModalScript() override;

    ModalScript& Then(std::function<bool(QWidget*)> step);
    bool Finished() const { return steps_.empty(); }
    size_t Pending() const { return steps_.size(); }

private:
    void Tick();

    QTimer timer_;
    std::deque<std::function<bool(QWidget*)>> steps_;
    int idleTicks_ = 0;
};

// Clicks the button after the current step has returned, so a dialog it opens runs its own loop.
void ClickLater(QAbstractButton* button);
