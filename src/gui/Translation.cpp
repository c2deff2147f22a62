/*
 * Chooses between the Chinese source texts and the English catalogue built into the resources.
 */
#include "gui/Translation.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

QTranslator* InstallTranslation(QApplication& application, const QLocale& locale) {
    if (locale.language() == QLocale::Chinese) {
        return nullptr;
    }
    auto* english = new QTranslator(&application);  // lives as long as the application
    // If the load fails, the texts stay in Chinese, and the translator is deleted at once rather
    // than left parented to the application.
    if (!english->load(QStringLiteral(":/translations/doorlock_en.qm"))) {
        delete english;
        return nullptr;
    }
    QApplication::installTranslator(english);
    return english;
}
