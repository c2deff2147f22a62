#include "gui/ChangePasswordForm.h"

#include "admin/AdminPassword.h"
#include "gui/FormControls.h"
#include "gui/KeysIcon.h"
#include "gui/MessageBoxes.h"
#include "gui/QueuedStep.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

TChangePasswordForm::TChangePasswordForm(TSysOption& sysOption, TEncoderQueue& queue,
                                         QWidget* owner)
    : QDialog(owner), sysOption_(sysOption), queue_(queue) {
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
    using Hashed = std::optional<std::string>;
    auto* busy = new TDialogBusy(*this);
    auto* hashing = new QFutureWatcher<Hashed>(this);
    connect(hashing, &QFutureWatcher<Hashed>::finished, this, [this, hashing, busy] {
        delete busy;
        hashing->deleteLater();
        Hashed stored;
        try {
            stored = hashing->result();
        } catch (const std::exception& error) {
            ShowErrorBox(QString::fromUtf8(error.what()));  // the dialog stays open
            return;
        }
        if (!stored) {
            ShowError(this, QString::fromUtf8(kPasswordMismatchText));
            return;
        }
        Save(std::move(*stored));
    });
    hashing->setFuture(QtConcurrent::run(HashPasswordChange, edtPswd->text().toStdString(),
                                         edtConfirmPswd->text().toStdString()));
}

void TChangePasswordForm::Save(std::string storedForm) {
    RunQueued(
        *this, queue_,
        [&sysOption = sysOption_, storedForm = std::move(storedForm)] {
            ApplyPasswordChange(sysOption, storedForm);
        },
        [this](const std::string& error) {
            if (!error.empty()) {
                ShowErrorBox(QString::fromUtf8(error));  // the dialog stays open
                return;
            }
            ShowInformation(this, QString::fromUtf8(kPasswordChangedText));
            accept();
        });
}

void ShowChangePassword(TSysOption& sysOption, TEncoderQueue& queue, QWidget* owner) {
    TChangePasswordForm form(sysOption, queue, owner);
    form.exec();
}
