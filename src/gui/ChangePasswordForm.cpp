/*
 * Asks for a new administrator password twice. OK hands both entries to HashPasswordChange on a
 * QtConcurrent pool thread, so the GUI does not block while hashing. An empty result shows the
 * mismatch message. A hash is passed to Save, which runs ApplyPasswordChange as a job on the
 * encoder queue. Any error leaves the dialog open, and it accepts only after the save reports no
 * error.
 */
#include "gui/ChangePasswordForm.h"

#include "admin/AdminPassword.h"
#include "gui/FormControls.h"
#include "gui/KeysIcon.h"
#include "gui/MessageBoxes.h"
#include "gui/QueuedStep.h"
#include "gui/ShownText.h"

#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

TChangePasswordForm::TChangePasswordForm(TSysOption& sysOption, TEncoderQueue& queue,
                                         QWidget* owner)
    : QDialog(owner), sysOption_(sysOption), queue_(queue) {
    SetUpDialog(*this, "ChangePasswordForm", tr("更改管理员密码"), {346, 163}, "SimSun", 12);

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setPixmap(KeysIcon(48));
    image->setAlignment(Qt::AlignTop);
    edtPswd = AddEdit(this, "edtPswd");
    edtPswd->setMinimumWidth(137);
    edtPswd->setEchoMode(QLineEdit::Password);
    edtConfirmPswd = AddEdit(this, "edtConfirmPswd");
    edtConfirmPswd->setMinimumWidth(137);
    edtConfirmPswd->setEchoMode(QLineEdit::Password);
    btnOK = AddButton(this, "btnOK", tr("确定"));
    btnOK->setDefault(true);
    btnCancel = AddButton(this, "btnCancel", tr("取消"));

    QFormLayout* fields = FieldRows();
    fields->addRow(AddLabel(this, "Label1", tr("新密码：")), edtPswd);
    fields->addRow(AddLabel(this, "Label2", tr("新密码确认：")), edtConfirmPswd);
    auto* entry = new QHBoxLayout;
    entry->addWidget(image);
    entry->addSpacing(16);
    entry->addLayout(fields, 1);
    LayOutDialog(*this, entry, {28, 24, 28, 16}, {btnOK, btnCancel});

    // Tab moves through both entries, then OK, then Cancel.
    setTabOrder(edtPswd, edtConfirmPswd);
    setTabOrder(edtConfirmPswd, btnOK);
    setTabOrder(btnOK, btnCancel);
    edtPswd->setFocus();
    connect(btnOK, &QPushButton::clicked, this, &TChangePasswordForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TChangePasswordForm::btnOKClick() {
    using Hashed = std::optional<std::string>;
    // The busy marker lasts for the whole hashing and is deleted first thing in the finished
    // handler, whatever the outcome.
    auto* busy = new TDialogBusy(*this);
    // Parented to the dialog so it is destroyed with it; the handler frees it with deleteLater
    // once its result has been read.
    auto* hashing = new QFutureWatcher<Hashed>(this);
    connect(hashing, &QFutureWatcher<Hashed>::finished, this, [this, hashing, busy] {
        delete busy;
        hashing->deleteLater();
        Hashed stored;
        try {
            // result() rethrows what the worker threw, so a hashing failure is caught here rather
            // than on the pool thread.
            stored = hashing->result();
        } catch (const std::exception& error) {
            ShowErrorBox(QString::fromUtf8(error.what()));  // the dialog stays open
            return;
        }
        // No value means HashPasswordChange refused the pair, and the mismatch text is shown.
        if (!stored) {
            ShowError(this, ShownText(kPasswordMismatchText));
            return;
        }
        Save(std::move(*stored));
    });
    // The texts are copied into std::string here on the GUI thread, so the worker never touches
    // the widgets.
    hashing->setFuture(QtConcurrent::run(HashPasswordChange, edtPswd->text().toStdString(),
                                         edtConfirmPswd->text().toStdString()));
}

void TChangePasswordForm::Save(std::string storedForm) {
    // The job captures the options by reference and takes the hash by move; the second callback
    // gets an error string, where empty means the save succeeded.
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
            ShowInformation(this, ShownText(kPasswordChangedText));
            // The dialog closes only after the queued save has finished.
            accept();
        });
}

void ShowChangePassword(TSysOption& sysOption, TEncoderQueue& queue, QWidget* owner) {
    TChangePasswordForm form(sysOption, queue, owner);
    form.exec();
}
