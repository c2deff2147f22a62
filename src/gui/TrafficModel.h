#pragma once

#include "host/traffic/TrafficEvent.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <deque>

// The traffic table's rows: the last events, oldest first, one column per fact of a request.
// Lives on the GUI thread; events reach it from there only.
class TTrafficModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { Time, Client, Protocol, Type, Room, Result, CardNo, Taken, Reason, ColumnCount };

    explicit TTrafficModel(size_t kept, QObject* parent = nullptr);

    // Adds the event as the last row; the first row goes when more than the kept number are held.
    void Append(TTrafficEvent event);
    // The event of a row; the row must exist.
    const TTrafficEvent& EventAt(int row) const { return events_[static_cast<size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString Text(const TTrafficEvent& event, int column) const;

    const size_t kept_;
    std::deque<TTrafficEvent> events_;
};
