#include "gui/DoorlockTestForm.h"

#include "doorlock/DoorlockTestCard.h"
#include "gui/MessageBoxes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* text, QRect geometry) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QLineEdit* Edit(QWidget* parent, const char* name, const char* text, QRect geometry) {
    auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    return edit;
}

void Label(QWidget* parent, const char* name, const char* text, QRect geometry) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
}

}  // namespace

TDoorlockTestForm::TDoorlockTestForm(std::function<TDoorlockServices()> services, std::mutex& serviceLock)
    : QDialog(nullptr), services_(std::move(services)), serviceLock_(serviceLock) {
    setObjectName("DoorlockTestForm");
    setWindowTitle(QStringLiteral("测试"));
    setFixedSize(599, 394);
    QFont dialogFont(QStringLiteral("MS Sans Serif"));
    dialogFont.setPixelSize(12);
    setFont(dialogFont);

    OpenPortBtn = Button(this, "OpenPortBtn", "打开串口", {40, 32, 100, 28});
    beepBtn = Button(this, "beepBtn", "Beep", {160, 32, 100, 28});
    ClosePortBtn = Button(this, "ClosePortBtn", "关闭串口", {280, 32, 100, 28});

    Label(this, "Label2", "楼号:", {40, 104, 40, 20});
    RoomBuildingCodeTxt = Edit(this, "RoomBuildingCodeTxt", "00", {82, 102, 90, 24});
    Label(this, "Label3", "楼层:", {200, 104, 40, 20});
    RoomFloorCodeTxt = Edit(this, "RoomFloorCodeTxt", "01", {242, 102, 90, 24});
    Label(this, "Label4", "房号:", {360, 104, 40, 20});
    RoomNoTxt = Edit(this, "RoomNoTxt", "01", {402, 102, 90, 24});

    Label(this, "Label7", "起始时间：", {40, 164, 80, 20});
    CheckInDateTimeTxt = Edit(this, "CheckInDateTimeTxt", "", {122, 162, 170, 24});
    Label(this, "Label8", "到", {304, 164, 20, 20});
    CheckOutDateTimeTxt = Edit(this, "CheckOutDateTimeTxt", "", {330, 162, 170, 24});

    IsCopyCheckBox = new QCheckBox(QStringLiteral("复制"), this);
    IsCopyCheckBox->setObjectName("IsCopyCheckBox");
    IsCopyCheckBox->setGeometry(40, 224, 80, 24);
    WriteCardBtn = Button(this, "WriteCardBtn", "写卡", {160, 222, 100, 28});

    Label(this, "Label1", "卡号", {40, 300, 40, 20});
    CardNoTxt = Edit(this, "CardNoTxt", "", {82, 298, 170, 24});
    ReadCardBtn = Button(this, "ReadCardBtn", "读卡", {280, 296, 100, 28});
    EraseCardBtn = Button(this, "EraseCardBtn", "销卡", {400, 296, 100, 28});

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
