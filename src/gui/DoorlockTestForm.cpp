/*
 * Manual test dialog for the door-lock encoder. Every button runs its step as a job on the encoder
 * queue through RunQueued. The job calls the services_ factory itself, so it uses whichever driver
 * is current when it runs, not when the button was clicked. The outcome returns to the GUI thread,
 * where ShowStep writes it into StatusTxt. Read and write also put the card number into CardNoTxt.
 * The stay fields start from DefaultTestCardTimes, based on the services' clock when the dialog
 * opens.
 */
#include "gui/DoorlockTestForm.h"

#include "doorlock/DoorlockTestCard.h"
#include "gui/FormControls.h"
#include "gui/QueuedStep.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDoorlockTestForm::TDoorlockTestForm(std::function<TDoorlockServices()> services,
                                     TEncoderQueue& queue)
    : QDialog(nullptr), services_(std::move(services)), queue_(queue) {
    SetUpDialog(*this, "DoorlockTestForm", tr("测试"), {599, 394}, "MS Sans Serif", 12);

    // Every button in this dialog shares the 100×28 minimum on top of AddButton's defaults.
    const auto button = [this](const char* name, const QString& text) {
        QPushButton* created = AddButton(this, name, text);
        created->setMinimumSize(100, 28);
        return created;
    };
    OpenPortBtn = button("OpenPortBtn", tr("打开串口"));
    beepBtn = button("beepBtn", QStringLiteral("Beep"));
    ClosePortBtn = button("ClosePortBtn", tr("关闭串口"));
    // The room fields open with sample codes so a card can be written without typing.
    RoomBuildingCodeTxt = AddEdit(this, "RoomBuildingCodeTxt", QStringLiteral("00"));
    RoomFloorCodeTxt = AddEdit(this, "RoomFloorCodeTxt", QStringLiteral("01"));
    RoomNoTxt = AddEdit(this, "RoomNoTxt", QStringLiteral("01"));
    CheckInDateTimeTxt = AddEdit(this, "CheckInDateTimeTxt");
    CheckOutDateTimeTxt = AddEdit(this, "CheckOutDateTimeTxt");
    IsCopyCheckBox = new QCheckBox(tr("复制"), this);
    IsCopyCheckBox->setObjectName("IsCopyCheckBox");
    WriteCardBtn = button("WriteCardBtn", tr("写卡"));
    CardNoTxt = AddEdit(this, "CardNoTxt");
    ReadCardBtn = button("ReadCardBtn", tr("读卡"));
    EraseCardBtn = button("EraseCardBtn", tr("销卡"));
    StatusTxt = AddLabel(this, "StatusTxt", {});
    StatusTxt->setWordWrap(true);
    StatusTxt->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Six columns: a label and its field three times, as the room row has them.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(20);
    grid->addWidget(OpenPortBtn, 0, 0, 1, 2);
    grid->addWidget(beepBtn, 0, 2, 1, 2);
    grid->addWidget(ClosePortBtn, 0, 4, 1, 2);
    grid->addWidget(AddLabel(this, "Label2", tr("楼号:")), 1, 0);
    grid->addWidget(RoomBuildingCodeTxt, 1, 1);
    grid->addWidget(AddLabel(this, "Label3", tr("楼层:")), 1, 2);
    grid->addWidget(RoomFloorCodeTxt, 1, 3);
    grid->addWidget(AddLabel(this, "Label4", tr("房号:")), 1, 4);
    grid->addWidget(RoomNoTxt, 1, 5);
    auto* stay = new QHBoxLayout;
    stay->addWidget(CheckInDateTimeTxt, 1);
    stay->addWidget(AddLabel(this, "Label8", tr("到")));
    stay->addWidget(CheckOutDateTimeTxt, 1);
    grid->addWidget(AddLabel(this, "Label7", tr("起始时间：")), 2, 0);
    grid->addLayout(stay, 2, 1, 1, 5);
    grid->addWidget(IsCopyCheckBox, 3, 0, 1, 2);
    grid->addWidget(WriteCardBtn, 3, 2, 1, 2);
    grid->addWidget(AddLabel(this, "Label1", tr("卡号")), 4, 0);
    grid->addWidget(CardNoTxt, 4, 1);
    grid->addWidget(ReadCardBtn, 4, 2, 1, 2);
    grid->addWidget(EraseCardBtn, 4, 4, 1, 2);
    grid->addWidget(StatusTxt, 5, 0, 1, 6);
    // Columns 1, 3 and 5 hold the fields and take all extra width; the label columns 0, 2 and 4
    // keep their natural width.
    for (int column = 1; column < 6; column += 2) {
        grid->setColumnStretch(column, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 28, 40, 20);
    layout->addLayout(grid);
    layout->addStretch();

    // FormCreate: the stay runs from an hour ago to two days ahead.
    const TestCardTimes times = DefaultTestCardTimes(services_().clock.Now());
    CheckInDateTimeTxt->setText(QString::fromStdString(times.checkIn));
    CheckOutDateTimeTxt->setText(QString::fromStdString(times.checkOut));

    // Wraps a driver operation into a click slot. The job copies services_ and the step name, so
    // it holds no reference to the dialog's members.
    const auto withDriver = [this](const QString& step, auto operation) {
        return [this, step, operation] {
            RunQueued<TTestStep>(
                *this, queue_,
                [services = services_, step, operation] {
                    TBaseDoorlock* driver = services().driver;
                    // A null driver short-circuits: the operation is not called, and
                    // TestStepOutcome receives ok false with a null driver.
                    const bool ok = driver && operation(*driver);
                    return TestStepOutcome(ok, driver);
                },
                [this, step](const TTestStep& outcome) { ShowStep(step, outcome); });
        };
    };
    connect(OpenPortBtn, &QPushButton::clicked, this,
            withDriver(tr("打开串口"), [](TBaseDoorlock& d) { return d.Open(); }));
    connect(ClosePortBtn, &QPushButton::clicked, this,
            withDriver(tr("关闭串口"), [](TBaseDoorlock& d) { return d.Close(); }));
    connect(beepBtn, &QPushButton::clicked, this,
            withDriver(QStringLiteral("Beep"), [](TBaseDoorlock& d) {
                d.Beep();
                return true;
            }));
    connect(EraseCardBtn, &QPushButton::clicked, this,
            withDriver(tr("销卡"), [](TBaseDoorlock& d) { return d.EraseCard(); }));
    connect(ReadCardBtn, &QPushButton::clicked, this, &TDoorlockTestForm::ReadCardBtnClick);
    connect(WriteCardBtn, &QPushButton::clicked, this, &TDoorlockTestForm::WriteCardBtnClick);
}

void TDoorlockTestForm::ShowStep(const QString& name, const TTestStep& step) {
    QString text;
    // A missing encoder is checked first, so it wins over the ok flag.
    if (!step.encoder) {
        text = tr("%1失败: 没有编码器").arg(name);
    } else if (step.ok) {
        // A zero card number means there is none to show; for example, a successful port open
        // gives the plain success text.
        text = step.cardNo != 0 ? tr("%1成功, 卡号 %2").arg(name).arg(step.cardNo)
                                : tr("%1成功").arg(name);
    } else {
        // The encoder's code is added only when the step carries a non-empty one.
        text = step.code.empty()
                   ? tr("%1失败").arg(name)
                   : tr("%1失败 (编码器代码 %2)").arg(name, QString::fromStdString(step.code));
    }
    StatusTxt->setText(text);
    // An empty style sheet clears the red left by an earlier failure.
    StatusTxt->setStyleSheet(step.ok ? QString() : QStringLiteral("color: #b00020"));
}

void TDoorlockTestForm::ReadCardBtnClick() {
    RunQueued<TTestStep>(
        *this, queue_, [services = services_] { return ReadTestCard(services()); },
        [this](const TTestStep& step) {
            // Unlike writing, reading fills the card field even on failure, with whatever number
            // the step carries, such as 0.
            CardNoTxt->setText(QString::number(step.cardNo));
            ShowStep(tr("读卡"), step);
        });
}

void TDoorlockTestForm::WriteCardBtnClick() {
    // All field texts and the copy flag are read on the GUI thread at click time; later edits do
    // not change a job that is already queued.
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
            ShowStep(tr("写卡"), step);
        });
}

void ShowDoorlockTestForm(std::function<TDoorlockServices()> services, TEncoderQueue& queue) {
    TDoorlockTestForm form(std::move(services), queue);
    form.exec();
}
