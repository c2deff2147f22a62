/*
 * A hand-operated test dialog for a member-card device: its buttons open and close the port, beep,
 * and read or write a card through a TBaseMember. Every click becomes a job on the encoder queue
 * through RunQueued, so the device is used on the queue's thread, behind waiting requests, while
 * the dialog stays busy. Each job captures the provider and values taken from the controls at
 * click time, never the dialog itself. Only the read job hands data back, which the GUI thread
 * then puts into the card number and password fields.
 */
#include "gui/MemberTestForm.h"

#include "gui/FormControls.h"
#include "gui/QueuedStep.h"
#include "modes/BaseMember.h"
#include "modes/MemberTestChannel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMemberTestForm::TMemberTestForm(TBaseMember& provider, TEncoderQueue& queue)
    : QDialog(nullptr), provider_(provider), queue_(queue) {
    SetUpDialog(*this, "MemberTestForm", tr("测试"), {441, 311}, "MS Sans Serif", 11);

    OpenPortBtn = AddButton(this, "OpenPortBtn", tr("打开串口"));
    beepBtn = AddButton(this, "beepBtn", QStringLiteral("Beep"));
    ClosePortBtn = AddButton(this, "ClosePortBtn", tr("关闭串口"));
    // The channel is chosen by these names, the provider's own: they are not translated.
    ChannelCmb = new QComboBox(this);
    ChannelCmb->setObjectName("ChannelCmb");
    ChannelCmb->setEditable(true);
    // The first entry is selected, so a read or write with no choice made uses kHotelMemberCard;
    // the box is editable, so typed text also reaches MemberTestChannel as it stands.
    ChannelCmb->addItem(QString::fromUtf8(kHotelMemberCard));
    ChannelCmb->addItem(QString::fromUtf8(kAllianceCard));
    ChannelCmb->setCurrentIndex(0);
    CardNoEdit = AddEdit(this, "CardNoEdit");
    PasswordEdit = AddEdit(this, "PasswordEdit");
    ReadCardBtn = AddButton(this, "ReadCardBtn", tr("读卡"));
    WriteCardBtn = AddButton(this, "WriteCardBtn", tr("写卡"));

    auto* ports = new QHBoxLayout;
    ports->addWidget(OpenPortBtn);
    ports->addStretch();
    ports->addWidget(beepBtn);
    ports->addStretch();
    ports->addWidget(ClosePortBtn);
    auto* fields = new QFormLayout;
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->setVerticalSpacing(24);
    fields->addRow(AddLabel(this, "Label3", tr("类型")), ChannelCmb);
    fields->addRow(AddLabel(this, "Label1", tr("卡号")), CardNoEdit);
    fields->addRow(AddLabel(this, "Label2", tr("密码:")), PasswordEdit);
    auto* cards = new QHBoxLayout;
    cards->addStretch();
    cards->addWidget(ReadCardBtn);
    cards->addSpacing(40);
    cards->addWidget(WriteCardBtn);
    cards->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addLayout(ports);
    layout->addSpacing(36);
    layout->addLayout(fields);
    layout->addSpacing(24);
    layout->addLayout(cards);
    layout->addStretch();

    // locked turns a device call into a click slot: the call runs as a queue job with the provider
    // captured by reference and no dialog pointer, and with no done callback a failure goes to the
    // standard error box.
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
    // The channel is read from the combo box on the GUI thread when the button is clicked and
    // travels into the job by value, because the job must not touch the dialog's controls.
    RunQueued<Read>(
        *this, queue_,
        [&provider = provider_,
         channel = MemberTestChannel(ChannelCmb->currentText().toStdString())] {
            Read read;
            // ReadCard also fills the expiry date, guest name and score, but they are dropped
            // inside the job; only the card number and password travel back in Read.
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
                  // Only the card number and channel carry content; the three other arguments are
                  // empty strings.
                  provider.WriteCard(cardNo, "", "", "", channel);
              });
}

void ShowMemberTestForm(TBaseMember& provider, TEncoderQueue& queue) {
    // The form lives on the stack and exec blocks until it is accepted or rejected; while a job
    // runs, the busy guard refuses close requests and Escape.
    TMemberTestForm form(provider, queue);
    form.exec();
}
