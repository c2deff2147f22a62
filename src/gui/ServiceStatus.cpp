/*
 * Keeps five status-bar labels in step with the running service by polling it. A one-second timer
 * calls Refresh, which reads the listening port, the door-lock encoder session, the count of
 * answered requests, the record store's backlog and the FIAS link state. TServiceStatus is
 * parented to the status bar, so it and its timer live exactly as long as the bar.
 */
#include "gui/ServiceStatus.h"

#include "service/ServiceApplication.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

// Off returns at once, so no link count is added; the other stages add a count only above one, so
// three links append " (3 个连接)".
QString FiasText(const TFiasLinkState& state) {
    using TStage = TFiasLinkState::TStage;
    const QString where = QString::fromStdString(state.where);
    QString text;
    switch (state.stage) {
        case TStage::Off:
            return TServiceStatus::tr("FIAS: 关闭");
        case TStage::Listening:
            text = TServiceStatus::tr("FIAS: 监听端口 %1").arg(where);
            break;
        case TStage::Connecting:
            text = TServiceStatus::tr("FIAS: 正在连接 %1").arg(where);
            break;
        case TStage::Connected:
            text = TServiceStatus::tr("FIAS: 已连接 %1").arg(where);
            break;
        case TStage::Alive:
            text = TServiceStatus::tr("FIAS: 链路正常 %1").arg(where);
            break;
    }
    if (state.links > 1) {
        text += TServiceStatus::tr(" (%1 个连接)").arg(state.links);
    }
    return text;
}

}  // namespace

TServiceStatus::TServiceStatus(QStatusBar& statusBar, TServiceApplication& service)
    : QObject(&statusBar), service_(service) {
    const auto field = [&statusBar](const char* name) {
        auto* label = new QLabel(&statusBar);
        label->setObjectName(name);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        statusBar.addWidget(label);
        return label;
    };
    PortLabel = field("PortLabel");
    EncoderLabel = field("EncoderLabel");
    ServedLabel = field("ServedLabel");
    PendingLabel = field("PendingLabel");
    FiasLabel = field("FiasLabel");
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TServiceStatus::Refresh);
    timer->start(1000);
    // Fills the labels once now, so they are not blank during the first second.
    Refresh();
}

void TServiceStatus::Refresh() {
    TServiceHost& host = service_.Host();
    const uint16_t port = host.ListeningPort();
    // A port of 0 means the host is not listening.
    PortLabel->setText(port ? tr("端口 %1").arg(port) : tr("未监听"));

    // The encoder and the store belong to the door-lock mode; the other modes have devices of
    // their own.
    const bool doorlock = host.Mode == smDoorlock;
    // A missing door-lock driver counts as not open.
    const bool open = service_.DoorlockDriver && service_.DoorlockDriver->SessionOpen();
    EncoderLabel->setText(open ? tr("编码器: 已打开") : tr("编码器: 未打开"));
    EncoderLabel->setVisible(doorlock);

    ServedLabel->setText(tr("已应答: %1").arg(host.Traffic.Served()));

    const size_t pending = service_.RecordStore().PendingRows();
    PendingLabel->setText(tr("待写记录: %1").arg(pending));
    // The backlog shows only in door-lock mode and only while rows are waiting.
    PendingLabel->setVisible(doorlock && pending > 0);

    const auto fias = service_.FiasState();
    FiasLabel->setText(fias ? FiasText(*fias) : QString());
    // An empty FiasState hides the label altogether.
    FiasLabel->setVisible(fias.has_value());
}
