/*
 * Drives modal dialogs from a 10 ms timer: each tick hands the active modal widget to the front
 * step and drops that step once it returns true. After 1000 ticks in a row where a dialog is open
 * but the step declines it, the test fails, every remaining step is dropped and that dialog, if it
 * is a QDialog, is rejected.
 */
#include "ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

namespace {
constexpr int kTickMs = 10;
constexpr int kGiveUpTicks = 1000;
}  // namespace

ModalScript::ModalScript() {
    connect(&timer_, &QTimer::timeout, this, &ModalScript::Tick);
    timer_.start(kTickMs);
}

ModalScript::~ModalScript() {
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialog steps never ran";
}

ModalScript& ModalScript::Then(std::function<bool(QWidget*)> step) {
    steps_.push_back(std::move(step));
    return *this;
}

// Ticks with no modal widget open do not count towards giving up, so a long wait between dialogs
// never fails the script.
void ModalScript::Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (steps_.empty() || !modal) {
        return;
    }
    if (steps_.front()(modal)) {
        steps_.pop_front();
        idleTicks_ = 0;
    } else if (++idleTicks_ > kGiveUpTicks) {
        ADD_FAILURE() << "no dialog for the next step; open: " << modal->metaObject()->className();
        steps_.clear();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    }
}

void ClickLater(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}
