#pragma once

class QApplication;
class QLocale;
class QTranslator;

// The windows' texts are written in Chinese; any other language gets the English translation
// built into the program. Log lines and replies are never translated. The translator installed,
// owned by the application; nullptr for Chinese.
QTranslator* InstallTranslation(QApplication& application, const QLocale& locale);
