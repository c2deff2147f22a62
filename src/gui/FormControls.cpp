#include "gui/FormControls.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void SetUpDialog(QDialog& dialog, const char* objectName, const char* caption, QSize clientSize,
                 const char* fontFamily, int fontPixelSize) {
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(QString::fromUtf8(caption));
    dialog.setFixedSize(clientSize);
    QFont font(QString::fromUtf8(fontFamily));
    font.setPixelSize(fontPixelSize);
    dialog.setFont(font);
}

QPushButton* AddButton(QWidget* parent, const char* objectName, const char* text, QRect geometry) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(objectName);
    button->setGeometry(geometry);
    return button;
}

QLineEdit* AddEdit(QWidget* parent, const char* objectName, const char* text, QRect geometry) {
    auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
    edit->setObjectName(objectName);
    edit->setGeometry(geometry);
    return edit;
}

QLabel* AddLabel(QWidget* parent, const char* objectName, const char* text, QRect geometry) {
    QLabel* label = AddLabel(parent, objectName, text, geometry.topLeft());
    label->resize(geometry.size());
    return label;
}

QLabel* AddLabel(QWidget* parent, const char* objectName, const char* text, QPoint topLeft) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(objectName);
    label->move(topLeft);
    return label;
}
