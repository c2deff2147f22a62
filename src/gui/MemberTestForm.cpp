#include "gui/MemberTestForm.h"

#include "gui/FormControls.h"
#include "modes/BaseMember.h"
#include "modes/MemberTestChannel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TMemberTestForm::TMemberTestForm(TBaseMember& provider, std::mutex& serviceLock)
    : QDialog(nullptr), provider_(provider), serviceLock_(serviceLock) {
    SetUpDialog(*this, "MemberTestForm", "测试", {441, 311}, "MS Sans Serif", 11);

    OpenPortBtn = AddButton(this, "OpenPortBtn", "打开串口", {24, 16, 75, 25});
    beepBtn = AddButton(this, "beepBtn", "Beep", {160, 16, 75, 25});
    ClosePortBtn = AddButton(this, "ClosePortBtn", "关闭串口", {296, 16, 75, 25});
    AddLabel(this, "Label3", "类型", {94, 83, 32, 13});
    ChannelCmb = new QComboBox(this);
    ChannelCmb->setObjectName("ChannelCmb");
    ChannelCmb->setEditable(true);
    ChannelCmb->addItem(QString::fromUtf8(kHotelMemberCard));
    ChannelCmb->addItem(QString::fromUtf8(kAllianceCard));
    ChannelCmb->setCurrentIndex(0);
    ChannelCmb->setGeometry(150, 77, 169, 21);
    AddLabel(this, "Label1", "卡号", {94, 133, 24, 13});
    CardNoEdit = AddEdit(this, "CardNoEdit", "", {150, 125, 169, 21});
    AddLabel(this, "Label2", "密码:", {94, 173, 27, 13});
    PasswordEdit = AddEdit(this, "PasswordEdit", "", {150, 165, 169, 21});
    ReadCardBtn = AddButton(this, "ReadCardBtn", "读卡", {118, 221, 75, 25});
    WriteCardBtn = AddButton(this, "WriteCardBtn", "写卡", {238, 221, 75, 25});

    const auto locked = [this](auto operation) {
        return [this, operation] {
            std::lock_guard lock(serviceLock_);
            operation(provider_);
        };
    };
    connect(OpenPortBtn, &QPushButton::clicked, this, locked([](TBaseMember& p) { p.Open(); }));
    connect(ClosePortBtn, &QPushButton::clicked, this, locked([](TBaseMember& p) { p.Close(); }));
    connect(beepBtn, &QPushButton::clicked, this, locked([](TBaseMember& p) { p.Beep(); }));
    connect(ReadCardBtn, &QPushButton::clicked, this, &TMemberTestForm::ReadCardBtnClick);
    connect(WriteCardBtn, &QPushButton::clicked, this, &TMemberTestForm::WriteCardBtnClick);
}

void TMemberTestForm::ReadCardBtnClick() {
    std::string cardNo, password, expireDate, guestName, score;
    {
        std::lock_guard lock(serviceLock_);
        provider_.ReadCard(false, cardNo, password, expireDate, guestName, score,
                           MemberTestChannel(ChannelCmb->currentText().toStdString()));
    }
    CardNoEdit->setText(QString::fromStdString(cardNo));  // unfiltered
    PasswordEdit->setText(QString::fromStdString(password));
}

void TMemberTestForm::WriteCardBtnClick() {
    std::lock_guard lock(serviceLock_);
    provider_.WriteCard(CardNoEdit->text().toStdString(), "", "", "",
                        MemberTestChannel(ChannelCmb->currentText().toStdString()));
}

void ShowMemberTestForm(TBaseMember& provider, std::mutex& serviceLock) {
    TMemberTestForm form(provider, serviceLock);
    form.exec();
}
