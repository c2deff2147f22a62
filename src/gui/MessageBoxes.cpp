#include "gui/MessageBoxes.h"

#include "admin/AdminPassword.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void Show(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

void ShowError(QWidget* parent, const QString& text) {
    Show(parent, QMessageBox::Critical, QString::fromUtf8(kMessageCaption), text);
}

void ShowInformation(QWidget* parent, const QString& text) {
    Show(parent, QMessageBox::Information, QString::fromUtf8(kMessageCaption), text);
}

void ShowErrorBox(const QString& text) {
    Show(QApplication::activeWindow(), QMessageBox::Critical, QApplication::applicationName(),
         text.endsWith('.') ? text : text + '.');
}
