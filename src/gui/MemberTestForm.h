#pragma once

#include <QDialog>

#include <mutex>

class QComboBox;
class QLineEdit;
class QPushButton;
class TBaseMember;

// Drives the member-card device by hand; every button takes the service lock.
class TMemberTestForm final : public QDialog {
    Q_OBJECT
public:
    TMemberTestForm(TBaseMember& provider, std::mutex& serviceLock);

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
    std::mutex& serviceLock_;
};

// Shows the member test dialog modally, without an owner.
void ShowMemberTestForm(TBaseMember& provider, std::mutex& serviceLock);
