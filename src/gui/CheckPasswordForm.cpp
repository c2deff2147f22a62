#include "gui/CheckPasswordForm.h"

#include "admin/AdminPassword.h"
#include "gui/KeysIcon.h"
#include "gui/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TCheckPasswordForm::TCheckPasswordForm(const TSysOption& sysOption, QWidget* owner)
    : QDialog(owner), sysOption_(sysOption) {
    setObjectName("CheckPasswordForm");
    setWindowTitle(QStringLiteral("请输入管理员密码"));
    setFixedSize(306, 140);
    QFont dialogFont(QStringLiteral("SimSun"));
    dialogFont.setPixelSize(12);
    setFont(dialogFont);

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setGeometry(28, 28, 32, 32);
    image->setPixmap(KeysIcon(32));
    auto* label = new QLabel(QStringLiteral("密码："), this);
    label->setObjectName("Label1");
    label->move(88, 40);

    edtPswd = new QLineEdit(this);
    edtPswd->setObjectName("edtPswd");
    edtPswd->setGeometry(128, 36, 153, 20);
    edtPswd->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(120, 96, 73, 23);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(208, 96, 73, 23);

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
    ShowError(this, QString::fromUtf8(kWrongPasswordText));
    edtPswd->setFocus();  // the entry stays for another try
}

bool ShowCheckPassword(const TSysOption& sysOption, QWidget* owner) {
    TCheckPasswordForm form(sysOption, owner);
    return form.exec() == QDialog::Accepted;
}
