#pragma once

#include <QMargins>
#include <QString>

#include <initializer_list>

class QDialog;
class QFormLayout;
class QHBoxLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSize;
class QWidget;

// The frame every dialog of the program has: caption, font, and the size it always opened at. Its
// layout makes it larger when longer texts or a larger font need the room.
void SetUpDialog(QDialog& dialog, const char* objectName, const QString& caption, QSize clientSize,
                 const char* fontFamily, int fontPixelSize);

// Controls named as the code refers to them; the dialog's layout places them.
QPushButton* AddButton(QWidget* parent, const char* objectName, const QString& text);
QLineEdit* AddEdit(QWidget* parent, const char* objectName, const QString& text = {});
QLabel* AddLabel(QWidget* parent, const char* objectName, const QString& text);

// The buttons that end a dialog, in a row at its right.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

// Rows of a label and its field, the labels aligned right.
QFormLayout* FieldRows();

// The dialog's content at its top within the margins, its ending buttons at the bottom right.
void LayOutDialog(QDialog& dialog, QLayout* content, const QMargins& margins,
                  std::initializer_list<QPushButton*> buttons);
