#include "gui/TrafficView.h"

#include "gui/TrafficModel.h"
#include "host/traffic/TrafficMonitor.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

TTrafficView::TTrafficView(TTrafficMonitor& monitor, QWidget* parent)
    : QWidget(parent),
      monitor_(monitor),
      model_(new TTrafficModel(TTrafficMonitor::kKeptEvents, this)),
      filtered_(new QSortFilterProxyModel(this)) {
    setObjectName("TrafficView");
    filtered_->setSourceModel(model_);
    filtered_->setFilterKeyColumn(-1);  // any column
    filtered_->setFilterCaseSensitivity(Qt::CaseInsensitive);

    auto* filterLabel = new QLabel(tr("筛选(&F):"), this);
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName("FilterEdit");
    FilterEdit->setPlaceholderText(tr("任一列中的文字"));
    FilterEdit->setClearButtonEnabled(true);
    filterLabel->setBuddy(FilterEdit);
    connect(FilterEdit, &QLineEdit::textChanged, filtered_,
            &QSortFilterProxyModel::setFilterFixedString);

    Table = new QTableView(this);
    Table->setObjectName("TrafficTable");
    Table->setModel(filtered_);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    Table->setWordWrap(false);
    Table->setAlternatingRowColors(true);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Wide enough for the usual values and the heading, in the window's language and font; the
    // operator may drag them.
    const auto width = [this](TTrafficModel::TColumn column, const char* sample) {
        const QString heading = Table->model()->headerData(column, Qt::Horizontal).toString();
        const QFontMetrics& metrics = Table->horizontalHeader()->fontMetrics();
        Table->setColumnWidth(
            column, std::max(Table->fontMetrics().horizontalAdvance(QString::fromUtf8(sample)),
                             metrics.horizontalAdvance(heading)) +
                        16);
    };
    width(TTrafficModel::Time, "2008-12-05 10:00:00");
    width(TTrafficModel::Client, "127.000.000.001:65535");
    width(TTrafficModel::Protocol, "FIAS.");
    width(TTrafficModel::Type, "IssueCard");
    width(TTrafficModel::Room, "00010101X");
    width(TTrafficModel::Result, "200");
    width(TTrafficModel::CardNo, "10000001");
    width(TTrafficModel::Taken, "10000");
    connect(Table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TTrafficView::ShowSelected);
    // A row that went (the oldest, or filtered out) takes its texts with it.
    connect(filtered_, &QAbstractItemModel::rowsRemoved, this, &TTrafficView::ShowSelected);
    connect(filtered_, &QAbstractItemModel::modelReset, this, &TTrafficView::ShowSelected);
    connect(filtered_, &QAbstractItemModel::layoutChanged, this, &TTrafficView::ShowSelected);

    DetailMemo = new QPlainTextEdit(this);
    DetailMemo->setObjectName("DetailMemo");
    DetailMemo->setReadOnly(true);
    DetailMemo->setPlaceholderText(tr("选中一行, 查看请求和应答"));

    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(4, 2, 4, 2);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(FilterEdit, 1);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->addWidget(Table);
    split->addWidget(DetailMemo);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 100});  // in proportion: the table two thirds, the texts one
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(filterRow);
    layout->addWidget(split, 1);

    std::vector<TTrafficEvent> recent;
    // Called on the publishing thread, under the monitor's lock: only hand the event over.
    // Unsubscribe in the destructor waits for a call in progress, so this object is alive while
    // the event is posted; posted events die with it.
    subscription_ = monitor_.Subscribe(
        [this](const TTrafficEvent& event) {
            QMetaObject::invokeMethod(
                this, [this, event] { Add(event); }, Qt::QueuedConnection);
        },
        recent);
    for (TTrafficEvent& event : recent) {
        model_->Append(std::move(event));
    }
    Table->scrollToBottom();
}

TTrafficView::~TTrafficView() {
    monitor_.Unsubscribe(subscription_);
}

void TTrafficView::Add(TTrafficEvent event) {
    QScrollBar* bar = Table->verticalScrollBar();
    const bool follow = bar->value() >= bar->maximum();
    // Scrolled up, the operator's rows stay in place, also when the oldest row goes above them.
    const QPersistentModelIndex top(follow ? QModelIndex() : Table->indexAt(QPoint(0, 0)));
    model_->Append(std::move(event));
    if (follow) {
        Table->scrollToBottom();
    } else if (top.isValid()) {
        Table->scrollTo(top, QAbstractItemView::PositionAtTop);
    }
    emit Added();
}

void TTrafficView::ShowSelected() {
    const QModelIndexList rows = Table->selectionModel()->selectedRows();
    const QModelIndex selected = rows.isEmpty() ? QModelIndex() : filtered_->mapToSource(rows[0]);
    if (selected == shown_ && shown_.isValid()) {
        return;  // rows came or went around it: the operator's place in the texts stays
    }
    shown_ = selected;
    if (!selected.isValid()) {
        DetailMemo->clear();
        return;
    }
    const TTrafficEvent& event = model_->EventAt(selected.row());
    const QString reply =
        event.reply.empty() ? tr("(无应答)") : QString::fromStdString(event.reply);
    DetailMemo->setPlainText(tr("请求:") + '\n' + QString::fromStdString(event.request) + "\n\n" +
                             tr("应答:") + '\n' + reply);
}
