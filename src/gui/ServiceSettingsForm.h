#pragma once

#include "admin/ServiceSettings.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TEncoderQueue;
class TSysOption;

// The settings of Option.ini that otherwise need a text editor: the ports, the connection limits,
// the card settings and the FIAS link. OK refuses values the check at start-up would report,
// naming them; it saves the rest as a job on the encoder queue and says which changes wait for a
// restart.
class TServiceSettingsForm final : public QDialog {
    Q_OBJECT
public:
    TServiceSettingsForm(TSysOption& sysOption, TEncoderQueue& queue, QWidget* parent = nullptr);

    // The field of each setting of kServiceSettings, in its order: a line edit, a check box or
    // a drop-down.
    QWidget* Field(const char* key) const;
    QLabel* ProblemLabel;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    ServiceSettingValues FieldValues() const;
    void OKBtnClick();

    TSysOption& sysOption_;
    TEncoderQueue& queue_;
    std::array<QWidget*, kServiceSettings.size()> fields_{};
};

// Shows the service settings modally.
void ShowServiceSettingsForm(TSysOption& sysOption, TEncoderQueue& queue, QWidget* parent);
