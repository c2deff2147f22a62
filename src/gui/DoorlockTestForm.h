#pragma once

#include "doorlock/DoorlockServices.h"
#include "doorlock/DoorlockTestCard.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TEncoderQueue;

// Drives the encoder by hand. Every button's step is a job on the encoder queue, so a click never
// interleaves with a PMS request; the dialog waits for it without freezing.
class TDoorlockTestForm final : public QDialog {
    Q_OBJECT
public:
    TDoorlockTestForm(std::function<TDoorlockServices()> services, TEncoderQueue& queue);

    QPushButton* OpenPortBtn;
    QPushButton* beepBtn;
    QPushButton* ClosePortBtn;
    QLineEdit* RoomBuildingCodeTxt;
    QLineEdit* RoomFloorCodeTxt;
    QLineEdit* RoomNoTxt;
    QLineEdit* CheckInDateTimeTxt;
    QLineEdit* CheckOutDateTimeTxt;
    QCheckBox* IsCopyCheckBox;
    QPushButton* WriteCardBtn;
    QLineEdit* CardNoTxt;
    QPushButton* ReadCardBtn;
    QPushButton* EraseCardBtn;
    // The outcome of the last step: success, the card number, or the encoder's code.
    QLabel* StatusTxt;

private:
    void ShowStep(const QString& name, const TTestStep& step);
    void WriteCardBtnClick();
    void ReadCardBtnClick();

    std::function<TDoorlockServices()> services_;
    TEncoderQueue& queue_;
};

// Shows the test dialog modally, without an owner.
void ShowDoorlockTestForm(std::function<TDoorlockServices()> services, TEncoderQueue& queue);
