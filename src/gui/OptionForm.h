#pragma once

#include <QDialog>

#include <mutex>

class QComboBox;
class QLineEdit;
class QPushButton;
class TOption;

// The lock options: the five encoder settings, saved on OK.
class TOptionForm final : public QDialog {
    Q_OBJECT
public:
    TOptionForm(TOption& option, std::mutex& serviceLock);

    QLineEdit* ServerEdit;
    QComboBox* SoftwareNameCmb;
    QComboBox* VersionNameCmb;
    QComboBox* PortNameCmb;
    QLineEdit* CommonGateEdit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    void OKBtnClick();

    TOption& option_;
    std::mutex& serviceLock_;
};

// Shows the lock options modally, without an owner.
void ShowOptionForm(TOption& option, std::mutex& serviceLock);
