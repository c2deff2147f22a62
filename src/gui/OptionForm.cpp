/*
 * The lock options dialog fills five controls from TOption through FieldsFromOption. On OK it
 * gathers them back into a LockOptionsFields and applies them with ApplyLockOptions as a job on
 * the encoder queue. The software and port choices travel as indexes into their name lists, while
 * the server, version and common gate travel as text. After the job the dialog closes either way:
 * a failure is shown in the error box, a success in the restart notice.
 */
#include "gui/OptionForm.h"

#include "admin/LockOptions.h"
#include "gui/FormControls.h"
#include "gui/MessageBoxes.h"
#include "gui/QueuedStep.h"
#include "gui/ShownText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Adds the C strings in their list order, so an item's index is its position in kSoftwareNames or
// kPortNames, which is what the stored software and port indexes refer to.
QComboBox* Combo(QWidget* parent, const char* name, bool editable, const auto& entries) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(editable);
    for (const char* entry : entries) {
        combo->addItem(QString::fromUtf8(entry));
    }
    return combo;
}

}  // namespace

TOptionForm::TOptionForm(TOption& option, TEncoderQueue& queue)
    : QDialog(nullptr), option_(option), queue_(queue) {
    SetUpDialog(*this, "OptionForm", tr("Tolmark门锁接口配置"), {277, 237}, "MS Sans Serif", 11);
    // Only the close button is left in the title bar.
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    ServerEdit = AddEdit(this, "ServerEdit");
    SoftwareNameCmb = Combo(this, "SoftwareNameCmb", false, kSoftwareNames);
    VersionNameCmb = Combo(this, "VersionNameCmb", true, kVersionNames);
    PortNameCmb = Combo(this, "PortNameCmb", false, kPortNames);
    CommonGateEdit = AddEdit(this, "CommonGateEdit", QStringLiteral("0000"));
    OKBtn = AddButton(this, "OKBtn", tr("确定"));
    OKBtn->setDefault(true);
    CancelBtn = AddButton(this, "CancelBtn", tr("取消"));

    QFormLayout* form = FieldRows();
    form->addRow(AddLabel(this, "Label1", tr("服务器：")), ServerEdit);
    form->addRow(AddLabel(this, "Label2", tr("门锁软件：")), SoftwareNameCmb);
    form->addRow(AddLabel(this, "Label4", tr("版本号：")), VersionNameCmb);
    form->addRow(AddLabel(this, "Label3", tr("端    口：")), PortNameCmb);
    form->addRow(AddLabel(this, "Label6", tr("公共通道:")), CommonGateEdit);
    LayOutDialog(*this, form, {24, 16, 24, 16}, {OKBtn, CancelBtn});

    // Tab moves from port to OK, Cancel, server, software, common gate, then version, starting
    // from the port box, which gets the initial focus below.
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
    // The version box is editable, so its text is set directly instead of choosing an index, and a
    // version that is not in kVersionNames still shows.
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
            ShowInformation(this, ShownText(kRestartNotice));
            accept();
        });
}

void ShowOptionForm(TOption& option, TEncoderQueue& queue) {
    TOptionForm form(option, queue);
    form.exec();
}
