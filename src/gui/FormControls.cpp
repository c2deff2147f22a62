/*
 * Shared building blocks for the program's dialogs. SetUpDialog sets the name, caption, opening
 * size and font. The Add functions create named controls owned by the given parent. LayOutDialog
 * installs the dialog's vertical layout: the given content, a stretch, then a right-aligned row of
 * ending buttons from ButtonRow.
 */
#include "gui/FormControls.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void SetUpDialog(QDialog& dialog, const char* objectName, const QString& caption, QSize clientSize,
                 const char* fontFamily, int fontPixelSize) {
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(caption);
    // Only the opening size; the layout's minimum size wins when it needs more room.
    dialog.resize(clientSize);  // the layout may ask for more
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QFont font(QString::fromUtf8(fontFamily));
    font.setPixelSize(fontPixelSize);
    dialog.setFont(font);
}

QPushButton* AddButton(QWidget* parent, const char* objectName, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Every button made here is at least 73 pixels wide, whatever its text.
    button->setMinimumWidth(73);
    return button;
}

QLineEdit* AddEdit(QWidget* parent, const char* objectName, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    return edit;
}

QLabel* AddLabel(QWidget* parent, const char* objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right end of the row.
    row->addStretch();
    for (QPushButton* button : buttons) {
        row->addWidget(button);
    }
    return row;
}

QFormLayout* FieldRows() {
    auto* rows = new QFormLayout;
    rows->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fields widen with the dialog unless their size is fixed.
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return rows;
}

void LayOutDialog(QDialog& dialog, QLayout* content, const QMargins& margins,
                  std::initializer_list<QPushButton*> buttons) {
    // Passing the dialog installs this as its layout; a widget takes only one layout, so call this
    // once per dialog.
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(margins);
    layout->addLayout(content);
    // When the dialog is taller than needed, the stretch takes the extra room, keeping the content
    // at the top and the buttons at the bottom.
    layout->addStretch();
    layout->addLayout(ButtonRow(buttons));
}
