#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TBaseMember;
class TEncoderQueue;

// Drives the member-card device by hand; every button's step is a job on the encoder queue.
class TMemberTestForm final : public QDialog {
    Q_OBJECT
public:
    TMemberTestForm(TBaseMember& provider, TEncoderQueue& queue);

    QPushButton* OpenPortBtn;
    QPushButton* beepBtn;
    QPushButton* ClosePortBtn;
    QComboBox* ChannelCmb;
    QLineEdit* CardNoEdit;
    QLineEdit* PasswordEdit;
    QPushButton* ReadCardBtn;
    QPushButton* WriteCardBtn;

private:
    void ReadCardBtnClick();
    void WriteCardBtnClick();

    TBaseMember& provider_;
    TEncoderQueue& queue_;
};

// Shows the member test dialog modally, without an owner.
void ShowMemberTestForm(TBaseMember& provider, TEncoderQueue& queue);
