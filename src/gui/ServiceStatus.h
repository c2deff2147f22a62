#pragma once

#include <QObject>

class QLabel;
class QStatusBar;
class TServiceApplication;

// The main window's status bar: the port listened on, the encoder session, the requests served
// since the start, the journal rows waiting in the pending file (when there are any) and the FIAS
// link (when it is on). Refreshed once a second and whenever Refresh is called; every value is
// read without waiting: none needs the encoder queue.
class TServiceStatus final : public QObject {
    Q_OBJECT
public:
    // Adds its fields to the status bar, which owns them; the service outlives both.
    TServiceStatus(QStatusBar& statusBar, TServiceApplication& service);

    void Refresh();

    QLabel* PortLabel;
    QLabel* EncoderLabel;
    QLabel* ServedLabel;
    QLabel* PendingLabel;
    QLabel* FiasLabel;

private:
    TServiceApplication& service_;
};
