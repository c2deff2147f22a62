/*
 * Prompts for the administrator password and checks it with CheckPasswordEntry on the GUI thread,
 * with no queue or worker. A match accepts the dialog. Otherwise the text from
 * ShownPasswordRefusal is shown and the dialog stays open. ShowCheckPassword turns the exec result
 * into a bool.
 */
#include "gui/CheckPasswordForm.h"

#include "admin/AdminPassword.h"
#include "gui/FormControls.h"
#include "gui/KeysIcon.h"
#include "gui/MessageBoxes.h"
#include "gui/ShownText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TCheckPasswordForm::TCheckPasswordForm(const TSysOption& sysOption, QWidget* owner)
    : QDialog(owner), sysOption_(sysOption) {
    SetUpDialog(*this, "CheckPasswordForm", tr("请输入管理员密码"), {306, 140}, "SimSun", 12);

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setPixmap(KeysIcon(32));
    edtPswd = AddEdit(this, "edtPswd");
    edtPswd->setMinimumWidth(137);
    edtPswd->setEchoMode(QLineEdit::Password);
    btnOK = AddButton(this, "btnOK", tr("确定"));
    btnOK->setDefault(true);
    btnCancel = AddButton(this, "btnCancel", tr("取消"));

    auto* entry = new QHBoxLayout;
    entry->addWidget(image);
    entry->addSpacing(16);
    entry->addWidget(AddLabel(this, "Label1", tr("密码：")));
    entry->addWidget(edtPswd, 1);
    LayOutDialog(*this, entry, {28, 24, 24, 16}, {btnOK, btnCancel});

    setTabOrder(edtPswd, btnOK);
    setTabOrder(btnOK, btnCancel);
    edtPswd->setFocus();
    connect(btnOK, &QPushButton::clicked, this, &TCheckPasswordForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCheckPasswordForm::btnOKClick() {
    // Every click checks the current entry afresh; only a match ends the dialog.
    if (CheckPasswordEntry(sysOption_, edtPswd->text().toStdString())) {
        accept();
        return;
    }
    ShowError(this, ShownPasswordRefusal(sysOption_));
    // Focus goes back to the entry after the error box so the user can retype at once.
    edtPswd->setFocus();  // the entry stays for another try
}

bool ShowCheckPassword(const TSysOption& sysOption, QWidget* owner) {
    TCheckPasswordForm form(sysOption, owner);
    return form.exec() == QDialog::Accepted;
}
