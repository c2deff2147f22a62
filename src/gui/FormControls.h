#pragma once

#include <QRect>
#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The frame every dialog of the program has: fixed client size, caption, font.
void SetUpDialog(QDialog& dialog, const char* objectName, const char* caption, QSize clientSize,
                 const char* fontFamily, int fontPixelSize);

// Controls placed where the dialog's layout puts them, named as the code refers to them.
QPushButton* AddButton(QWidget* parent, const char* objectName, const char* text, QRect geometry);
QLineEdit* AddEdit(QWidget* parent, const char* objectName, const char* text, QRect geometry);
QLabel* AddLabel(QWidget* parent, const char* objectName, const char* text, QRect geometry);
QLabel* AddLabel(QWidget* parent, const char* objectName, const char* text, QPoint topLeft);
