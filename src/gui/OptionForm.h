#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TEncoderQueue;
class TOption;

// The lock options: the five encoder settings, saved on OK as a job on the encoder queue.
class TOptionForm final : public QDialog {
    Q_OBJECT
public:
    TOptionForm(TOption& option, TEncoderQueue& queue);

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
    TEncoderQueue& queue_;
};

// Shows the lock options modally, without an owner.
void ShowOptionForm(TOption& option, TEncoderQueue& queue);
