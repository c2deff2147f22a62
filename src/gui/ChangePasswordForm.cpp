#include "gui/ChangePasswordForm.h"

#include "admin/AdminPassword.h"
#include "gui/FormControls.h"
#include "gui/KeysIcon.h"
#include "gui/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TChangePasswordForm::TChangePasswordForm(TSysOption& sysOption, std::mutex& serviceLock, QWidget* owner)
    : QDialog(owner), sysOption_(sysOption), serviceLock_(serviceLock) {
    SetUpDialog(*this, "ChangePasswordForm", "更改管理员密码", {346, 163}, "SimSun", 12);

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setGeometry(28, 24, 48, 48);
    image->setPixmap(KeysIcon(48));
    AddLabel(this, "Label1", "新密码：", QPoint{124, 32});
    AddLabel(this, "Label2", "新密码确认：", QPoint{100, 68});

    edtPswd = AddEdit(this, "edtPswd", "", {176, 28, 137, 20});
    edtPswd->setEchoMode(QLineEdit::Password);
    edtConfirmPswd = AddEdit(this, "edtConfirmPswd", "", {176, 64, 137, 20});
    edtConfirmPswd->setEchoMode(QLineEdit::Password);
    btnOK = AddButton(this, "btnOK", "确定", {154, 116, 73, 23});
    btnOK->setDefault(true);
    btnCancel = AddButton(this, "btnCancel", "取消", {242, 116, 73, 23});

    setTabOrder(edtPswd, edtConfirmPswd);
    setTabOrder(edtConfirmPswd, btnOK);
    setTabOrder(btnOK, btnCancel);
    edtPswd->setFocus();
    connect(btnOK, &QPushButton::clicked, this, &TChangePasswordForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TChangePasswordForm::btnOKClick() {
    PasswordChange result;
    try {
        std::lock_guard lock(serviceLock_);
        result = ChangePassword(sysOption_, edtPswd->text().toStdString(), edtConfirmPswd->text().toStdString());
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));  // the dialog stays open
        return;
    }
    if (result == PasswordChange::Mismatch) {
        ShowError(this, QString::fromUtf8(kPasswordMismatchText));
        return;
    }
    ShowInformation(this, QString::fromUtf8(kPasswordChangedText));
    accept();
}

void ShowChangePassword(TSysOption& sysOption, std::mutex& serviceLock, QWidget* owner) {
    TChangePasswordForm form(sysOption, serviceLock, owner);
    form.exec();
}
