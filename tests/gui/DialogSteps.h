#pragma once

#include "ModalScript.h"
#include "gui/CheckPasswordForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

// Runs the event loop until the condition holds; false when it still does not after ten seconds.
inline bool ProcessEventsUntil(const std::function<bool()>& condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Clicks a dialog's button and waits for the step it queued: its buttons are enabled again.
inline void ClickAndWait(QAbstractButton* button) {
    button->click();
    EXPECT_TRUE(ProcessEventsUntil([button] { return button->isEnabled(); }))
        << "the step never ended";
}

// A step for a dialog of type T: runs the action and says it dealt with the dialog.
template <typename T>
std::function<bool(QWidget*)> On(std::function<void(T&)> action) {
    return [action](QWidget* widget) {
        T* dialog = qobject_cast<T*>(widget);
        if (!dialog) {
            return false;
        }
        action(*dialog);
        return true;
    };
}

// A message box with this caption, text and icon, answered with OK.
inline std::function<bool(QWidget*)> Message(const QString& caption, const QString& text,
                                             QMessageBox::Icon icon) {
    return On<QMessageBox>([=](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), caption);
        EXPECT_EQ(box.text(), text);
        EXPECT_EQ(box.icon(), icon);
        ClickLater(box.button(QMessageBox::Ok));
    });
}

// The administrator password prompt, answered with this entry and OK.
inline std::function<bool(QWidget*)> EnterPassword(const QString& entry) {
    return On<TCheckPasswordForm>([=](TCheckPasswordForm& form) {
        form.edtPswd->setText(entry);
        ClickLater(form.btnOK);
    });
}
