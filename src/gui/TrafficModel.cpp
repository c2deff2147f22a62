/*
 * Keeps a bounded window of traffic events in a deque and shows it to Qt views as a flat table.
 * Append is the only way rows change, and it wraps each removal and insertion in the begin/end
 * calls so that attached views and proxies stay in step. Text turns one event into one column's
 * string, and both the display and tooltip roles use it.
 */
#include "gui/TrafficModel.h"

TTrafficModel::TTrafficModel(size_t kept, QObject* parent)
    : QAbstractTableModel(parent), kept_(kept) {}

void TTrafficModel::Append(TTrafficEvent event) {
    // The oldest row is removed before the new one is inserted. For example, with kept 3 and three
    // rows held, row 0 goes first, the new event lands at row 2, and the count stays at 3.
    if (events_.size() >= kept_) {
        beginRemoveRows({}, 0, 0);
        events_.pop_front();
        endRemoveRows();
    }
    // The row is taken after any removal, so it is always the current end of the deque.
    const int row = static_cast<int>(events_.size());
    beginInsertRows({}, row, row);
    events_.push_back(std::move(event));
    endInsertRows();
}

int TTrafficModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(events_.size());
}

int TTrafficModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TTrafficModel::data(const QModelIndex& index, int role) const {
    // The row check keeps EventAt from reading past the deque's end.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TTrafficEvent& event = EventAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return Text(event, index.column());
        case Qt::ToolTipRole:
            // A long reason or client is cut off in its column; the whole text is a hover away.
            return index.column() == Reason || index.column() == Client
                       ? QVariant(Text(event, index.column()))
                       : QVariant();
        case Qt::TextAlignmentRole:
            return index.column() == Taken ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                           : QVariant();
        default:
            return {};
    }
}

QString TTrafficModel::Text(const TTrafficEvent& event, int column) const {
    switch (column) {
        case Time:
            return QString::fromStdString(FormatDateTime(event.time));
        case Client:
            return QString::fromStdString(event.client);
        case Protocol:
            return QString::fromStdString(event.protocol);
        case Type:
            return QString::fromStdString(event.requestType);
        case Room:
            return QString::fromStdString(event.room);
        case Result:
            return QString::fromStdString(event.result);
        case CardNo:
            return QString::fromStdString(event.cardNo);
        case Taken:
            // This is the raw count of the stored duration with no unit added; the heading carries
            // the unit.
            return QString::number(event.taken.count());
        case Reason:
            return QString::fromStdString(event.dropReason);
        default:
            return {};
    }
}

QVariant TTrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and roles other than display are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case Time:
            return tr("时间");
        case Client:
            return tr("客户端");
        case Protocol:
            return tr("协议");
        case Type:
            return tr("请求类型");
        case Room:
            return tr("房间");
        case Result:
            return tr("结果");
        case CardNo:
            return tr("卡号");
        case Taken:
            return tr("耗时(ms)");
        case Reason:
            return tr("原因");
        default:
            return {};
    }
}
