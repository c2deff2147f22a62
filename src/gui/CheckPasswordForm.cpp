#include "gui/CheckPasswordForm.h"

#include "admin/AdminPassword.h"
#include "gui/FormControls.h"
#include "gui/KeysIcon.h"
#include "gui/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TCheckPasswordForm::TCheckPasswordForm(const TSysOption& sysOption, QWidget* owner)
    : QDialog(owner), sysOption_(sysOption) {
    SetUpDialog(*this, "CheckPasswordForm", "请输入管理员密码", {306, 140}, "SimSun", 12);

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setGeometry(28, 28, 32, 32);
    image->setPixmap(KeysIcon(32));
    AddLabel(this, "Label1", "密码：", QPoint{88, 40});

    edtPswd = AddEdit(this, "edtPswd", "", {128, 36, 153, 20});
    edtPswd->setEchoMode(QLineEdit::Password);
    btnOK = AddButton(this, "btnOK", "确定", {120, 96, 73, 23});
    btnOK->setDefault(true);
    btnCancel = AddButton(this, "btnCancel", "取消", {208, 96, 73, 23});

    setTabOrder(edtPswd, btnOK);
    setTabOrder(btnOK, btnCancel);
    edtPswd->setFocus();
    connect(btnOK, &QPushButton::clicked, this, &TCheckPasswordForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCheckPasswordForm::btnOKClick() {
    if (CheckPasswordEntry(sysOption_, edtPswd->text().toStdString())) {
        accept();
        return;
    }
    ShowError(this, QString::fromStdString(PasswordRefusalText(sysOption_)));
    edtPswd->setFocus();  // the entry stays for another try
}

bool ShowCheckPassword(const TSysOption& sysOption, QWidget* owner) {
    TCheckPasswordForm form(sysOption, owner);
    return form.exec() == QDialog::Accepted;
}
