#pragma once

#include "host/settings/ServiceMode.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: service title, version, copyright line and company.
class TAboutForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(TServiceMode mode);

    QLabel* lblAppTitle;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QLabel* lblCompany;
    QPushButton* btnOK;
};

// Shows the About box modally, without an owner.
void ShowAbout(TServiceMode mode);
