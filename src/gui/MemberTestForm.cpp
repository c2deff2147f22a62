#include "gui/MemberTestForm.h"

#include "gui/FormControls.h"
#include "gui/QueuedStep.h"
#include "modes/BaseMember.h"
#include "modes/MemberTestChannel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TMemberTestForm::TMemberTestForm(TBaseMember& provider, TEncoderQueue& queue)
    : QDialog(nullptr), provider_(provider), queue_(queue) {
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
            RunQueued(*this, queue_, [&provider = provider_, operation] { operation(provider); });
        };
    };
    connect(OpenPortBtn, &QPushButton::clicked, this, locked([](TBaseMember& p) { p.Open(); }));
    connect(ClosePortBtn, &QPushButton::clicked, this, locked([](TBaseMember& p) { p.Close(); }));
    connect(beepBtn, &QPushButton::clicked, this, locked([](TBaseMember& p) { p.Beep(); }));
    connect(ReadCardBtn, &QPushButton::clicked, this, &TMemberTestForm::ReadCardBtnClick);
    connect(WriteCardBtn, &QPushButton::clicked, this, &TMemberTestForm::WriteCardBtnClick);
}

void TMemberTestForm::ReadCardBtnClick() {
    struct Read {
        std::string cardNo, password;
    };
    RunQueued<Read>(
        *this, queue_,
        [&provider = provider_,
         channel = MemberTestChannel(ChannelCmb->currentText().toStdString())] {
            Read read;
            std::string expireDate, guestName, score;
            provider.ReadCard(false, read.cardNo, read.password, expireDate, guestName, score,
                              channel);
            return read;
        },
        [this](const Read& read) {
            CardNoEdit->setText(QString::fromStdString(read.cardNo));  // unfiltered
            PasswordEdit->setText(QString::fromStdString(read.password));
        });
}

void TMemberTestForm::WriteCardBtnClick() {
    RunQueued(*this, queue_,
              [&provider = provider_, cardNo = CardNoEdit->text().toStdString(),
               channel = MemberTestChannel(ChannelCmb->currentText().toStdString())] {
                  provider.WriteCard(cardNo, "", "", "", channel);
              });
}

void ShowMemberTestForm(TBaseMember& provider, TEncoderQueue& queue) {
    TMemberTestForm form(provider, queue);
    form.exec();
}
