#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TEncoderQueue;
class TSysOption;

// Sets a new administrator password; closes with Accepted once it is saved. The password is
// hashed on a worker thread; only the save is a job on the encoder queue.
class TChangePasswordForm final : public QDialog {
    Q_OBJECT
public:
    TChangePasswordForm(TSysOption& sysOption, TEncoderQueue& queue, QWidget* owner);

    QLineEdit* edtPswd;
    QLineEdit* edtConfirmPswd;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void btnOKClick();
    void Save(std::string storedForm);

    TSysOption& sysOption_;
    TEncoderQueue& queue_;
};

// Shows the change dialog modally over the owner.
void ShowChangePassword(TSysOption& sysOption, TEncoderQueue& queue, QWidget* owner);
