#include "gui/ChangePasswordForm.h"

#include "admin/AdminPassword.h"
#include "gui/KeysIcon.h"
#include "gui/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TChangePasswordForm::TChangePasswordForm(TSysOption& sysOption, std::mutex& serviceLock, QWidget* owner)
    : QDialog(owner), sysOption_(sysOption), serviceLock_(serviceLock) {
    setObjectName("ChangePasswordForm");
    setWindowTitle(QStringLiteral("更改管理员密码"));
    setFixedSize(346, 163);
    QFont dialogFont(QStringLiteral("SimSun"));
    dialogFont.setPixelSize(12);
    setFont(dialogFont);

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setGeometry(28, 24, 48, 48);
    image->setPixmap(KeysIcon(48));
    auto* label1 = new QLabel(QStringLiteral("新密码："), this);
    label1->setObjectName("Label1");
    label1->move(124, 32);
    auto* label2 = new QLabel(QStringLiteral("新密码确认："), this);
    label2->setObjectName("Label2");
    label2->move(100, 68);

    edtPswd = new QLineEdit(this);
    edtPswd->setObjectName("edtPswd");
    edtPswd->setGeometry(176, 28, 137, 20);
    edtPswd->setEchoMode(QLineEdit::Password);
    edtConfirmPswd = new QLineEdit(this);
    edtConfirmPswd->setObjectName("edtConfirmPswd");
    edtConfirmPswd->setGeometry(176, 64, 137, 20);
    edtConfirmPswd->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(154, 116, 73, 23);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(242, 116, 73, 23);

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
