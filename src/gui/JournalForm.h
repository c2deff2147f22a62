#pragma once

#include "doorlock/JournalQuery.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class TJournalModel;

// The operator's card journal: the cards issued, newest first, filtered by room, guest name,
// days and new or duplicate, with their count; Export writes the rows the filter lets through as
// the CSV doorlock-journal writes. It only reads the record store, through read-only connections
// of its own, and so takes no turn on the encoder queue: SQLite's WAL lets a reader and the
// server's writer go on side by side.
class TJournalForm final : public QWidget {
    Q_OBJECT
public:
    // A new read-only query of the journal; throws std::runtime_error naming the store.
    using TJournalSource = std::function<std::unique_ptr<TJournalQuery>()>;

    // Opens the store read-only and shows the whole journal. A store that cannot be opened leaves
    // the window showing why, naming the file or the host and database; Refresh tries again.
    explicit TJournalForm(TJournalSource source, QWidget* parent = nullptr);
    // The journal of the SQLite file.
    explicit TJournalForm(const std::string& databasePath, QWidget* parent = nullptr);
    ~TJournalForm() override;

    QLineEdit* RoomEdit;
    QLineEdit* GuestEdit;
    QComboBox* KindCombo;
    QCheckBox* FromCheck;
    QDateEdit* FromEdit;
    QCheckBox* ToCheck;
    QDateEdit* ToEdit;
    QPushButton* RefreshBtn;
    QPushButton* ExportBtn;
    QLabel* MessageLabel;
    QTableView* Table;
    QLabel* CountLabel;

    // Asks where the export goes, offered a name; an empty answer exports nothing. The file dialog
    // unless replaced (tests never show it).
    std::function<QString(const QString& suggested)> ChooseExportFile;

    // The rows shown; nullptr while the store cannot be opened.
    TJournalModel* Model() const { return model_; }
    // The filter the fields say.
    TJournalFilter FieldsFilter() const;

protected:
    void changeEvent(QEvent* event) override;  // a new font sizes rows and columns again

private:
    void Open();
    void Refresh();
    void ExportBtnClick();
    void ShowProblem(const QString& text);
    void SizeColumns();

    TJournalSource source_;
    TJournalModel* model_ = nullptr;
    QTimer* filterDelay_;
};

// Shows the owner's journal window over the store, making it when there is none.
void ShowJournalForm(QWidget& owner, TJournalForm::TJournalSource source);

// "journal-YYYYMMDD.csv" for the day.
QString JournalExportName(const QDate& day);
