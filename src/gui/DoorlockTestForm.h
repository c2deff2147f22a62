#pragma once

#include "doorlock/DoorlockServices.h"

#include <QDialog>

#include <functional>
#include <mutex>

class QCheckBox;
class QLineEdit;
class QPushButton;

// Drives the encoder by hand. Every button takes the service lock, so a click never interleaves
// with a PMS request.
class TDoorlockTestForm final : public QDialog {
    Q_OBJECT
public:
    TDoorlockTestForm(std::function<TDoorlockServices()> services, std::mutex& serviceLock);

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

private:
    void WriteCardBtnClick();
    void ReadCardBtnClick();

    std::function<TDoorlockServices()> services_;
    std::mutex& serviceLock_;
};

// Shows the test dialog modally, without an owner.
void ShowDoorlockTestForm(std::function<TDoorlockServices()> services, std::mutex& serviceLock);
