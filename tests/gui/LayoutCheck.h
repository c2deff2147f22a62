#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

// Every visible control of the window (labels, buttons, fields, lists) at least as large as it
// needs to show its whole text, inside the window, and covering no other.
inline void ExpectNothingCutOrOverlapping(QWidget& window) {
    std::vector<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLabel*>(widget) ||
                             qobject_cast<QAbstractButton*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                             qobject_cast<QPlainTextEdit*>(widget);
        // An editable list's own line edit is part of the list.
        if (control && widget->isVisible() && !qobject_cast<QComboBox*>(widget->parentWidget())) {
            controls.push_back(widget);
        }
    }
    const auto where = [&window](const QWidget* control) {
        return QRect(control->mapTo(&window, QPoint(0, 0)), control->size());
    };
    const QString name = window.objectName();
    for (size_t i = 0; i < controls.size(); ++i) {
        const QWidget& control = *controls[i];
        const std::string what =
            (name + " " + control.objectName() + " '" + control.property("text").toString() + "'")
                .toStdString();
        EXPECT_GE(control.width(), control.minimumSizeHint().width()) << what;
        EXPECT_GE(control.height(), control.minimumSizeHint().height()) << what;
        EXPECT_TRUE(window.rect().contains(where(&control))) << what;
        for (size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(where(&control).intersects(where(controls[j])))
                << what << " and " << controls[j]->objectName().toStdString();
        }
    }
}
