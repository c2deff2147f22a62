#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TSysOption;

// The administrator password prompt: closes with Accepted only for a matching entry.
class TCheckPasswordForm final : public QDialog {
    Q_OBJECT
public:
    TCheckPasswordForm(const TSysOption& sysOption, QWidget* owner);

    QLineEdit* edtPswd;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void btnOKClick();

    const TSysOption& sysOption_;
};

// Shows the prompt modally over the owner; true when the administrator confirmed the password.
bool ShowCheckPassword(const TSysOption& sysOption, QWidget* owner);
