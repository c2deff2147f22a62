#pragma once

#include <QDialog>

#include <mutex>

class QLineEdit;
class QPushButton;
class TSysOption;

// Sets a new administrator password; closes with Accepted once it is saved.
class TChangePasswordForm final : public QDialog {
    Q_OBJECT
public:
    TChangePasswordForm(TSysOption& sysOption, std::mutex& serviceLock, QWidget* owner);

    QLineEdit* edtPswd;
    QLineEdit* edtConfirmPswd;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void btnOKClick();

    TSysOption& sysOption_;
    std::mutex& serviceLock_;
};

// Shows the change dialog modally over the owner.
void ShowChangePassword(TSysOption& sysOption, std::mutex& serviceLock, QWidget* owner);
