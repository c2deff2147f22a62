#include "gui/OptionForm.h"

#include "admin/LockOptions.h"
#include "gui/FormControls.h"
#include "gui/MessageBoxes.h"
#include "gui/QueuedStep.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QComboBox* Combo(QWidget* parent, const char* name, QRect geometry, bool editable,
                 const auto& entries) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setGeometry(geometry);
    combo->setEditable(editable);
    for (const char* entry : entries) {
        combo->addItem(QString::fromUtf8(entry));
    }
    return combo;
}

}  // namespace

TOptionForm::TOptionForm(TOption& option, TEncoderQueue& queue)
    : QDialog(nullptr), option_(option), queue_(queue) {
    SetUpDialog(*this, "OptionForm", "Tolmark门锁接口配置", {277, 237}, "MS Sans Serif", 11);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    AddLabel(this, "Label1", "服务器：", {36, 19});
    ServerEdit = AddEdit(this, "ServerEdit", "", {104, 16, 129, 21});
    AddLabel(this, "Label2", "门锁软件：", {36, 51});
    SoftwareNameCmb = Combo(this, "SoftwareNameCmb", {104, 47, 129, 21}, false, kSoftwareNames);
    AddLabel(this, "Label4", "版本号：", {40, 88});
    VersionNameCmb = Combo(this, "VersionNameCmb", {104, 80, 129, 21}, true, kVersionNames);
    AddLabel(this, "Label3", "端    口：", {36, 115});
    PortNameCmb = Combo(this, "PortNameCmb", {104, 111, 129, 21}, false, kPortNames);
    AddLabel(this, "Label6", "公共通道:", {25, 155});
    CommonGateEdit = AddEdit(this, "CommonGateEdit", "0000", {104, 152, 129, 21});
    OKBtn = AddButton(this, "OKBtn", "确定", {58, 196, 73, 23});
    OKBtn->setDefault(true);
    CancelBtn = AddButton(this, "CancelBtn", "取消", {162, 196, 73, 23});

    setTabOrder(PortNameCmb, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, ServerEdit);
    setTabOrder(ServerEdit, SoftwareNameCmb);
    setTabOrder(SoftwareNameCmb, CommonGateEdit);
    setTabOrder(CommonGateEdit, VersionNameCmb);

    // FormCreate: the controls from the settings.
    const LockOptionsFields fields = FieldsFromOption(option_);
    ServerEdit->setText(QString::fromStdString(fields.server));
    SoftwareNameCmb->setCurrentIndex(fields.softwareIndex);
    VersionNameCmb->setEditText(QString::fromStdString(fields.versionName));
    PortNameCmb->setCurrentIndex(fields.portIndex);
    CommonGateEdit->setText(QString::fromStdString(fields.commonGate));
    PortNameCmb->setFocus();

    connect(OKBtn, &QPushButton::clicked, this, &TOptionForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TOptionForm::OKBtnClick() {
    const LockOptionsFields fields{
        ServerEdit->text().toStdString(), SoftwareNameCmb->currentIndex(),
        VersionNameCmb->currentText().toStdString(), PortNameCmb->currentIndex(),
        CommonGateEdit->text().toStdString()};
    // The settings are read by requests on the queue, so they change there too.
    RunQueued(
        *this, queue_, [&option = option_, fields] { ApplyLockOptions(option, fields); },
        [this](const std::string& error) {
            if (!error.empty()) {
                ShowErrorBox(QString::fromUtf8(error));
                accept();  // the values are in force in memory; the file keeps its content
                return;
            }
            ShowInformation(this, QString::fromUtf8(kRestartNotice));
            accept();
        });
}

void ShowOptionForm(TOption& option, TEncoderQueue& queue) {
    TOptionForm form(option, queue);
    form.exec();
}
