#pragma once

#include "host/traffic/TrafficEvent.h"

#include <QPersistentModelIndex>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QSortFilterProxyModel;
class QTableView;
class TTrafficModel;
class TTrafficMonitor;

// The live traffic of every protocol: a table of the last requests, newest last, a filter box
// matched against every column, and the request and reply texts of the selected row. The table
// follows new rows while it is scrolled to the bottom; scrolled up, it stays where it is.
class TTrafficView final : public QWidget {
    Q_OBJECT
public:
    // Shows the monitor's kept events and subscribes to the new ones; they are posted to the GUI
    // thread, so the publisher never waits for the window.
    explicit TTrafficView(TTrafficMonitor& monitor, QWidget* parent = nullptr);
    // Unsubscribes: no event is handed over once it returns.
    ~TTrafficView() override;

    TTrafficModel* Model() const { return model_; }
    QSortFilterProxyModel* Filtered() const { return filtered_; }

    QLineEdit* FilterEdit;
    QTableView* Table;
    QPlainTextEdit* DetailMemo;

signals:
    // A new event is in the table.
    void Added();

private:
    void Add(TTrafficEvent event);
    void ShowSelected();

    TTrafficMonitor& monitor_;
    int subscription_;
    TTrafficModel* model_;
    QSortFilterProxyModel* filtered_;
    QPersistentModelIndex shown_;  // the model's row whose texts are shown
};
