/*
 * Thin wrappers over a modal QMessageBox with one OK button; ShowError and ShowInformation caption
 * it with kMessageCaption, ShowErrorBox with the application name.
 */
#include "gui/MessageBoxes.h"

#include "admin/AdminPassword.h"
#include "gui/ShownText.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void Show(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

void ShowError(QWidget* parent, const QString& text) {
    Show(parent, QMessageBox::Critical, ShownText(kMessageCaption), text);
}

void ShowInformation(QWidget* parent, const QString& text) {
    Show(parent, QMessageBox::Information, ShownText(kMessageCaption), text);
}

void ShowErrorBox(const QString& text) {
    // The text passes through ShownText first and then gets a full stop only when it lacks one, so
    // "Port busy" becomes "Port busy.".
    const QString shown = ShownText(text.toStdString());
    Show(QApplication::activeWindow(), QMessageBox::Critical, QApplication::applicationName(),
         shown.endsWith('.') ? shown : shown + '.');
}
