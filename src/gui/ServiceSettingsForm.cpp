/*
 * An editor for the service settings listed in kServiceSettings. Each setting gets one field, kept
 * in fields_ at that setting's index, so fields_ and the value vectors from LoadServiceSettings,
 * FieldValues and CheckServiceSettings all share one order. The constructor builds the fields
 * inside group boxes and fills them from the settings file. OK reads them back as strings and
 * lists the problems if the check reports any. Otherwise it saves them as a job on the encoder
 * queue and names the settings that wait for a restart.
 */
#include "gui/ServiceSettingsForm.h"

#include "gui/MessageBoxes.h"
#include "gui/QueuedStep.h"
#include "host/settings/SysOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

// Searches linearly by key; a key that is not in kServiceSettings yields kServiceSettings.size(),
// one past the last index, which Field turns into nullptr.
size_t IndexOf(const char* key) {
    for (size_t i = 0; i < kServiceSettings.size(); ++i) {
        if (std::strcmp(kServiceSettings[i].key, key) == 0) {
            return i;
        }
    }
    return kServiceSettings.size();
}

// Joins the lines with newlines, for the problem label and the information box.
QString Joined(const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines) {
        texts << QString::fromStdString(line);
    }
    return texts.join('\n');
}

}  // namespace

TServiceSettingsForm::TServiceSettingsForm(TSysOption& sysOption, TEncoderQueue& queue,
                                           QWidget* parent)
    : QDialog(parent), sysOption_(sysOption), queue_(queue) {
    setObjectName("ServiceSettingsForm");
    setWindowTitle(tr("服务设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const auto edit = [this](const char* key, const QString& placeholder = {}) {
        auto* field = new QLineEdit(this);
        field->setObjectName(key);
        field->setPlaceholderText(placeholder);
        // Each helper files its widget under its setting's index, and the loading loop,
        // FieldValues and the problem focus find it there later.
        fields_[IndexOf(key)] = field;
        return field;
    };
    const auto check = [this](const char* key, const QString& text) {
        auto* field = new QCheckBox(text, this);
        field->setObjectName(key);
        fields_[IndexOf(key)] = field;
        return field;
    };
    // Each entry shows its text and stands for the value Option.ini holds.
    const auto combo = [this](const char* key,
                              std::initializer_list<std::pair<QString, QString>> entries) {
        auto* field = new QComboBox(this);
        field->setObjectName(key);
        for (const auto& [text, value] : entries) {
            field->addItem(text, value);
        }
        fields_[IndexOf(key)] = field;
        return field;
    };
    // Returns the box's form layout; the box itself is reached later through parentWidget() to
    // place it in the grid.
    const auto group = [this](const QString& title) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        return form;
    };

    QFormLayout* ports = group(tr("监听端口"));
    ports->addRow(tr("门锁接口:"), edit("DoorlockPortNo"));
    ports->addRow(tr("公安接口:"), edit("PolicePortNo"));
    ports->addRow(tr("会员接口:"), edit("MemberPortNo"));
    ports->addRow(tr("扫描接口:"), edit("ScanPortNo"));

    QFormLayout* connections = group(tr("连接"));
    connections->addRow(tr("空闲超时 (秒, 0 为不限):"), edit("IdleTimeoutSeconds"));
    connections->addRow(tr("最多连接数:"), edit("MaxConnections"));
    connections->addRow(tr("允许的客户端:"), edit("AllowedClients", tr("空: 任何客户端")));

    QFormLayout* cards = group(tr("发卡"));
    cards->addRow(tr("开始时间提前 (分钟):"), edit("DelayMinutes"));
    cards->addRow(tr("到期时间延后 (分钟):"), edit("DelayMinutes2"));
    cards->addRow(check("UseNativeDoorlockDb", tr("按房间保存入住时间, 补卡沿用新卡的开始时间")));
    cards->addRow(check("SaveDoorlockRecord", tr("保存发卡记录")));

    QFormLayout* fias = group(tr("FIAS 连接"));
    fias->addRow(
        tr("模式:"),
        combo("Mode", {{tr("关闭"), "0"}, {tr("连接 PMS"), "1"}, {tr("等待 PMS 连接"), "2"}}));
    fias->addRow(tr("PMS 主机:"), edit("Host"));
    fias->addRow(tr("端口:"), edit("Port"));
    fias->addRow(tr("编码:"), combo("Encoding", {{"UTF-8", "UTF-8"}, {"GBK", "GBK"}}));
    fias->addRow(tr("编码器号:"), edit("EncoderId", tr("空: 任何")));
    fias->addRow(tr("默认离店时间 (HH:MM):"), edit("CheckOutTime"));
    fias->addRow(tr("忙碌应答间隔 (秒):"), edit("BusySeconds"));
    fias->addRow(tr("心跳间隔 (秒):"), edit("AliveSeconds"));
    fias->addRow(tr("重新连接间隔 (秒):"), edit("RetrySeconds"));

    QFormLayout* store = group(tr("记录库"));
    store->addRow(tr("数据库:"),
                  combo("Engine", {{"sqlite", "sqlite"}, {"postgresql", "postgresql"}}));
    QLineEdit* connection =
        edit("Connection", QStringLiteral("host=db dbname=hotel user=doorlock"));
    connection->setToolTip(tr("libpq 连接串; 密码不写在这里, 请放入 ~/.pgpass"));
    // Sets the minimum width to the whole placeholder example plus 16 pixels, so the hint is not
    // cut off.
    connection->setMinimumWidth(
        connection->fontMetrics().horizontalAdvance(connection->placeholderText()) + 16);
    store->addRow(tr("PostgreSQL 连接:"), connection);

    auto* columns = new QGridLayout;
    columns->addWidget(ports->parentWidget(), 0, 0);
    columns->addWidget(connections->parentWidget(), 1, 0);
    columns->addWidget(cards->parentWidget(), 2, 0);
    // The FIAS group spans rows 0 and 1 of the right column, beside ports and connections, and the
    // empty row 3 takes any spare height.
    columns->addWidget(fias->parentWidget(), 0, 1, 2, 1);
    columns->addWidget(store->parentWidget(), 2, 1);
    columns->setRowStretch(3, 1);

    auto* restartNote = new QLabel(
        tr("发卡设置保存后立即生效; 端口、连接、FIAS 和记录库设置在重新启动服务后生效。"), this);
    restartNote->setObjectName("RestartNote");
    restartNote->setWordWrap(true);
    ProblemLabel = new QLabel(this);
    ProblemLabel->setObjectName("ProblemLabel");
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    // Stays hidden until OK finds problems or the save fails; the red text can be selected with
    // the mouse.
    ProblemLabel->hide();

    OKBtn = new QPushButton(tr("确定"), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("取消"), this);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(restartNote);
    layout->addWidget(ProblemLabel);
    layout->addLayout(buttons);
    // The dialog's minimum size follows what the layout needs, so it grows when the problem label
    // appears.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    const ServiceSettingValues values = LoadServiceSettings(sysOption_.FileName);
    for (size_t i = 0; i < fields_.size(); ++i) {
        const QString value = QString::fromStdString(values[i]);
        // Line edits show the stored text, and a check box is ticked only for exactly "1". A
        // drop-down selects the entry whose data matches; with no match, findData gives -1 and the
        // drop-down is left with no selection.
        if (auto* line = qobject_cast<QLineEdit*>(fields_[i])) {
            line->setText(value);
        } else if (auto* box = qobject_cast<QCheckBox*>(fields_[i])) {
            box->setChecked(value == QLatin1String("1"));
        } else if (auto* list = qobject_cast<QComboBox*>(fields_[i])) {
            list->setCurrentIndex(list->findData(value));
        }
    }

    connect(OKBtn, &QPushButton::clicked, this, &TServiceSettingsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Looks a field up by key and gives nullptr for a key outside kServiceSettings.
QWidget* TServiceSettingsForm::Field(const char* key) const {
    const size_t index = IndexOf(key);
    return index < fields_.size() ? fields_[index] : nullptr;
}

ServiceSettingValues TServiceSettingsForm::FieldValues() const {
    ServiceSettingValues values;
    // Mirrors the loading loop: trimmed text, "1" or "0", or the chosen entry's stored value, so
    // choosing 等待 PMS 连接 for Mode yields "2".
    for (QWidget* field : fields_) {
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            values.push_back(line->text().trimmed().toStdString());
        } else if (auto* box = qobject_cast<QCheckBox*>(field)) {
            values.push_back(box->isChecked() ? "1" : "0");
        } else if (auto* list = qobject_cast<QComboBox*>(field)) {
            values.push_back(list->currentData().toString().toStdString());
        }
    }
    return values;
}

void TServiceSettingsForm::OKBtnClick() {
    const ServiceSettingValues values = FieldValues();
    // Checks the collected strings before anything is saved; while any problem is reported,
    // nothing is sent to the queue.
    const std::vector<TServiceSettingProblem> problems =
        CheckServiceSettings(sysOption_.FileName, values);
    if (!problems.empty()) {
        std::vector<std::string> texts;
        for (const TServiceSettingProblem& problem : problems) {
            texts.push_back(problem.text);
        }
        ProblemLabel->setText(tr("未保存, 请改正:") + '\n' + Joined(texts));
        ProblemLabel->show();
        // Focus goes to the field of the first reported problem, found by its index in fields_.
        fields_[problems.front().index]->setFocus();
        return;
    }
    ProblemLabel->hide();
    // Requests read the settings in force at once on the queue, so they change there too.
    RunQueued<std::vector<std::string>>(
        *this, queue_,
        [&sysOption = sysOption_, values] { return SaveServiceSettings(sysOption, values); },
        [this](const std::vector<std::string>& waiting) {
            ShowInformation(this, waiting.empty()
                                      ? tr("设置已保存并已生效。")
                                      : tr("设置已保存。以下设置在重新启动服务后生效:") + '\n' +
                                            Joined(waiting));
            accept();
        },
        [this](const std::string& error) {
            ProblemLabel->setText(QString::fromStdString(error));
            ProblemLabel->show();
        });
}

void ShowServiceSettingsForm(TSysOption& sysOption, TEncoderQueue& queue, QWidget* parent) {
    TServiceSettingsForm form(sysOption, queue, parent);
    form.exec();
}
