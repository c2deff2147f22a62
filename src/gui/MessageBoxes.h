#pragma once

#include <QString>

class QWidget;

// A dialog's message: caption "提示", one OK button, an error or an information icon.
void ShowError(QWidget* parent, const QString& text);
void ShowInformation(QWidget* parent, const QString& text);

// An error that reached the window: the standard error box, captioned with the application's
// title, a full stop appended when the text has none.
void ShowErrorBox(const QString& text);
