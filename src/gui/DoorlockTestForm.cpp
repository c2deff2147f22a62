#include "gui/DoorlockTestForm.h"

#include "doorlock/DoorlockTestCard.h"
#include "gui/FormControls.h"
#include "gui/QueuedStep.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TDoorlockTestForm::TDoorlockTestForm(std::function<TDoorlockServices()> services,
                                     TEncoderQueue& queue)
    : QDialog(nullptr), services_(std::move(services)), queue_(queue) {
    SetUpDialog(*this, "DoorlockTestForm", "测试", {599, 394}, "MS Sans Serif", 12);

    OpenPortBtn = AddButton(this, "OpenPortBtn", "打开串口", {40, 32, 100, 28});
    beepBtn = AddButton(this, "beepBtn", "Beep", {160, 32, 100, 28});
    ClosePortBtn = AddButton(this, "ClosePortBtn", "关闭串口", {280, 32, 100, 28});

    AddLabel(this, "Label2", "楼号:", {40, 104, 40, 20});
    RoomBuildingCodeTxt = AddEdit(this, "RoomBuildingCodeTxt", "00", {82, 102, 90, 24});
    AddLabel(this, "Label3", "楼层:", {200, 104, 40, 20});
    RoomFloorCodeTxt = AddEdit(this, "RoomFloorCodeTxt", "01", {242, 102, 90, 24});
    AddLabel(this, "Label4", "房号:", {360, 104, 40, 20});
    RoomNoTxt = AddEdit(this, "RoomNoTxt", "01", {402, 102, 90, 24});

    AddLabel(this, "Label7", "起始时间：", {40, 164, 80, 20});
    CheckInDateTimeTxt = AddEdit(this, "CheckInDateTimeTxt", "", {122, 162, 170, 24});
    AddLabel(this, "Label8", "到", {304, 164, 20, 20});
    CheckOutDateTimeTxt = AddEdit(this, "CheckOutDateTimeTxt", "", {330, 162, 170, 24});

    IsCopyCheckBox = new QCheckBox(QStringLiteral("复制"), this);
    IsCopyCheckBox->setObjectName("IsCopyCheckBox");
    IsCopyCheckBox->setGeometry(40, 224, 80, 24);
    WriteCardBtn = AddButton(this, "WriteCardBtn", "写卡", {160, 222, 100, 28});

    AddLabel(this, "Label1", "卡号", {40, 300, 40, 20});
    CardNoTxt = AddEdit(this, "CardNoTxt", "", {82, 298, 170, 24});
    ReadCardBtn = AddButton(this, "ReadCardBtn", "读卡", {280, 296, 100, 28});
    EraseCardBtn = AddButton(this, "EraseCardBtn", "销卡", {400, 296, 100, 28});
    StatusTxt = AddLabel(this, "StatusTxt", "", {40, 350, 520, 24});

    // FormCreate: the stay runs from an hour ago to two days ahead.
    const TestCardTimes times = DefaultTestCardTimes(services_().clock.Now());
    CheckInDateTimeTxt->setText(QString::fromStdString(times.checkIn));
    CheckOutDateTimeTxt->setText(QString::fromStdString(times.checkOut));

    const auto withDriver = [this](const char* step, auto operation) {
        return [this, step, operation] {
            RunQueued<TTestStep>(
                *this, queue_,
                [services = services_, step, operation] {
                    TBaseDoorlock* driver = services().driver;
                    const bool ok = driver && operation(*driver);
                    return TestStepOutcome(step, ok, driver);
                },
                [this](const TTestStep& outcome) { ShowStep(outcome); });
        };
    };
    connect(OpenPortBtn, &QPushButton::clicked, this,
            withDriver("打开串口", [](TBaseDoorlock& d) { return d.Open(); }));
    connect(ClosePortBtn, &QPushButton::clicked, this,
            withDriver("关闭串口", [](TBaseDoorlock& d) { return d.Close(); }));
    connect(beepBtn, &QPushButton::clicked, this, withDriver("Beep", [](TBaseDoorlock& d) {
                d.Beep();
                return true;
            }));
    connect(EraseCardBtn, &QPushButton::clicked, this,
            withDriver("销卡", [](TBaseDoorlock& d) { return d.EraseCard(); }));
    connect(ReadCardBtn, &QPushButton::clicked, this, &TDoorlockTestForm::ReadCardBtnClick);
    connect(WriteCardBtn, &QPushButton::clicked, this, &TDoorlockTestForm::WriteCardBtnClick);
}

void TDoorlockTestForm::ShowStep(const TTestStep& step) {
    StatusTxt->setText(QString::fromStdString(step.text));
    StatusTxt->setStyleSheet(step.ok ? QString() : QStringLiteral("color: #b00020"));
}

void TDoorlockTestForm::ReadCardBtnClick() {
    RunQueued<TTestStep>(
        *this, queue_, [services = services_] { return ReadTestCard(services()); },
        [this](const TTestStep& step) {
            CardNoTxt->setText(QString::number(step.cardNo));
            ShowStep(step);
        });
}

void TDoorlockTestForm::WriteCardBtnClick() {
    RunQueued<TTestStep>(
        *this, queue_,
        [services = services_, building = RoomBuildingCodeTxt->text().toStdString(),
         floor = RoomFloorCodeTxt->text().toStdString(), room = RoomNoTxt->text().toStdString(),
         checkIn = CheckInDateTimeTxt->text().toStdString(),
         checkOut = CheckOutDateTimeTxt->text().toStdString(), copy = IsCopyCheckBox->isChecked()] {
            return WriteTestCard(services(), building, floor, room, checkIn, checkOut, copy);
        },
        [this](const TTestStep& step) {
            if (step.ok) {
                CardNoTxt->setText(QString::number(step.cardNo));
            }
            ShowStep(step);
        });
}

void ShowDoorlockTestForm(std::function<TDoorlockServices()> services, TEncoderQueue& queue) {
    TDoorlockTestForm form(std::move(services), queue);
    form.exec();
}
