#include "gui/DoorlockTestForm.h"

#include "doorlock/DoorlockTestCard.h"
#include "gui/FormControls.h"
#include "gui/MessageBoxes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TDoorlockTestForm::TDoorlockTestForm(std::function<TDoorlockServices()> services, std::mutex& serviceLock)
    : QDialog(nullptr), services_(std::move(services)), serviceLock_(serviceLock) {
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

    // FormCreate: the stay runs from an hour ago to two days ahead.
    const TestCardTimes times = DefaultTestCardTimes(services_().clock.Now());
    CheckInDateTimeTxt->setText(QString::fromStdString(times.checkIn));
    CheckOutDateTimeTxt->setText(QString::fromStdString(times.checkOut));

    const auto withDriver = [this](auto operation) {
        return [this, operation] {
            std::lock_guard lock(serviceLock_);
            if (TBaseDoorlock* driver = services_().driver) {
                operation(*driver);
            }
        };
    };
    connect(OpenPortBtn, &QPushButton::clicked, this, withDriver([](TBaseDoorlock& d) { d.Open(); }));
    connect(ClosePortBtn, &QPushButton::clicked, this, withDriver([](TBaseDoorlock& d) { d.Close(); }));
    connect(beepBtn, &QPushButton::clicked, this, withDriver([](TBaseDoorlock& d) { d.Beep(); }));
    connect(EraseCardBtn, &QPushButton::clicked, this, withDriver([](TBaseDoorlock& d) { d.EraseCard(); }));
    connect(ReadCardBtn, &QPushButton::clicked, this, &TDoorlockTestForm::ReadCardBtnClick);
    connect(WriteCardBtn, &QPushButton::clicked, this, &TDoorlockTestForm::WriteCardBtnClick);
}

void TDoorlockTestForm::ReadCardBtnClick() {
    int64_t cardNo = 0;
    {
        std::lock_guard lock(serviceLock_);
        cardNo = ReadTestCard(services_());
    }
    CardNoTxt->setText(QString::number(cardNo));
}

void TDoorlockTestForm::WriteCardBtnClick() {
    try {
        std::lock_guard lock(serviceLock_);
        WriteTestCard(services_(), RoomBuildingCodeTxt->text().toStdString(), RoomFloorCodeTxt->text().toStdString(),
                      RoomNoTxt->text().toStdString(), CheckInDateTimeTxt->text().toStdString(),
                      CheckOutDateTimeTxt->text().toStdString(), IsCopyCheckBox->isChecked());
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
}

void ShowDoorlockTestForm(std::function<TDoorlockServices()> services, std::mutex& serviceLock) {
    TDoorlockTestForm form(std::move(services), serviceLock);
    form.exec();
}
