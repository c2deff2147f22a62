/*
 * Builds the card journal window: filter fields, a table bound to a TJournalModel, a count line,
 * an error line and an export button. Edits to the text and date fields restart a single-shot
 * timer whose timeout calls Refresh. The kind combo, the check boxes, Return and the refresh
 * button call Refresh at once. Refresh opens the model through source_ on first use and then hands
 * it FieldsFilter(). Export takes the model's current filter and writes the CSV on a worker thread
 * with a fresh query from the same source, then reports the row count or the error in a message
 * box.
 */
#include "gui/JournalForm.h"

#include "doorlock/JournalCsv.h"
#include "doorlock/SqliteJournalQuery.h"
#include "gui/JournalModel.h"
#include "gui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <exception>
#include <memory>

namespace {

// Typing waits this long after the last key before the journal is read again.
constexpr int kFilterDelayMs = 300;

// Converts the Qt date to a chrono calendar day field by field; month and day are cast to unsigned
// because chrono::month and chrono::day take unsigned values, so month 3 becomes chrono::month{3}.
std::chrono::year_month_day DayOf(const QDate& date) {
    return std::chrono::year_month_day{std::chrono::year{date.year()},
                                       std::chrono::month{static_cast<unsigned>(date.month())},
                                       std::chrono::day{static_cast<unsigned>(date.day())}};
}

// The export's outcome: the rows written, or why none were.
struct ExportOutcome {
    // Stays 0 when opening the query or writing the file threw.
    size_t rows = 0;
    // Empty on success; the finished handler picks the information or the error box by testing
    // this.
    std::string error;
};

// The folder the export dialog starts in: the Documents location if it exists on disk, otherwise
// the home directory, because writableLocation can name a folder that has not been created.
QString DefaultExportFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

}  // namespace

// The day is written as yyyyMMdd, so exports of different days sort by name. ExportBtnClick offers
// today's name inside DefaultExportFolder.
QString JournalExportName(const QDate& day) {
    return QStringLiteral("journal-%1.csv").arg(day.toString(QStringLiteral("yyyyMMdd")));
}

// Delegates to the source constructor. The source opens a new TSqliteJournalQuery on the path
// every time it is called, and captures the path by value so the caller's string need not outlive
// the form.
TJournalForm::TJournalForm(const std::string& databasePath, QWidget* parent)
    : TJournalForm([databasePath] { return std::make_unique<TSqliteJournalQuery>(databasePath); },
                   parent) {}

// Qt::Window makes the form a top-level window with its own frame even when it has a parent; the
// parent still owns it.
TJournalForm::TJournalForm(TJournalSource source, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(std::move(source)) {
    setObjectName("JournalForm");
    setWindowTitle(tr("发卡记录"));

    RoomEdit = new QLineEdit(this);
    RoomEdit->setObjectName("RoomEdit");
    RoomEdit->setClearButtonEnabled(true);
    GuestEdit = new QLineEdit(this);
    GuestEdit->setObjectName("GuestEdit");
    GuestEdit->setClearButtonEnabled(true);
    KindCombo = new QComboBox(this);
    KindCombo->setObjectName("KindCombo");
    // Inserting or reordering items changes the kind FieldsFilter sends, because it casts the
    // current index straight to TJournalKind.
    KindCombo->addItems({tr("全部"), tr("新卡"), tr("补卡")});  // TJournalKind's order
    // Both date edits start on today and disabled. Checking the matching box enables them, and
    // FieldsFilter reads a date only while its box is checked.
    const auto dayEdit = [this](const char* name) {
        auto* edit = new QDateEdit(QDate::currentDate(), this);
        edit->setObjectName(name);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
        return edit;
    };
    FromCheck = new QCheckBox(tr("从"), this);
    FromCheck->setObjectName("FromCheck");
    FromEdit = dayEdit("FromEdit");
    ToCheck = new QCheckBox(tr("至"), this);
    ToCheck->setObjectName("ToCheck");
    ToEdit = dayEdit("ToEdit");
    RefreshBtn = new QPushButton(tr("刷新"), this);
    RefreshBtn->setObjectName("RefreshBtn");
    ExportBtn = new QPushButton(tr("导出..."), this);
    ExportBtn->setObjectName("ExportBtn");

    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName("MessageLabel");
    MessageLabel->setWordWrap(true);
    MessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MessageLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Hidden until ShowProblem shows it; every Refresh that reaches the model hides it again.
    MessageLabel->hide();
    Table = new QTableView(this);
    Table->setObjectName("Table");
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setWordWrap(false);
    // Fixed row heights (SizeColumns): the view never asks a row's contents to place it.
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Table->horizontalHeader()->setStretchLastSection(true);
    CountLabel = new QLabel(this);
    CountLabel->setObjectName("CountLabel");

    auto* filters = new QGridLayout;
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* created = new QLabel(text, this);
        created->setBuddy(buddy);
        return created;
    };
    filters->addWidget(label(tr("房号"), RoomEdit), 0, 0);
    filters->addWidget(RoomEdit, 0, 1);
    filters->addWidget(label(tr("客人姓名"), GuestEdit), 0, 2);
    filters->addWidget(GuestEdit, 0, 3);
    filters->addWidget(label(tr("类型"), KindCombo), 0, 4);
    filters->addWidget(KindCombo, 0, 5);
    filters->addWidget(FromCheck, 1, 0);
    filters->addWidget(FromEdit, 1, 1);
    filters->addWidget(ToCheck, 1, 2);
    filters->addWidget(ToEdit, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RefreshBtn);
    buttons->addWidget(ExportBtn);
    filters->addLayout(buttons, 1, 4, 1, 2);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(MessageLabel);
    layout->addWidget(Table, 1);
    layout->addWidget(CountLabel);
    // No model exists yet, so this call only sets the row height; Open calls SizeColumns again
    // once the columns exist.
    SizeColumns();
    resize(1100, 560);

    // The default chooser, a save dialog filtered to CSV. A cancelled dialog returns an empty
    // path, which ends ExportBtnClick with nothing written.
    ChooseExportFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, tr("导出发卡记录"), suggested,
                                            tr("CSV 文件 (*.csv)"));
    };

    // Every keystroke or date change restarts this single-shot timer, so a burst of typing gives
    // one Refresh 300 ms after the last change. Refresh stops the timer, so an immediate refresh
    // cancels the pending one.
    filterDelay_ = new QTimer(this);
    filterDelay_->setSingleShot(true);
    filterDelay_->setInterval(kFilterDelayMs);
    connect(filterDelay_, &QTimer::timeout, this, &TJournalForm::Refresh);
    const auto later = [this] { filterDelay_->start(); };
    connect(RoomEdit, &QLineEdit::textChanged, this, later);
    connect(GuestEdit, &QLineEdit::textChanged, this, later);
    // These signals skip the delay: a choice, a toggle, Return or a click is one deliberate
    // change, not typing.
    connect(KindCombo, &QComboBox::currentIndexChanged, this, &TJournalForm::Refresh);
    connect(FromEdit, &QDateEdit::dateChanged, this, later);
    connect(ToEdit, &QDateEdit::dateChanged, this, later);
    // A toggle both enables its date edit and refreshes, because the filter gains or loses that
    // bound.
    connect(FromCheck, &QCheckBox::toggled, FromEdit, &QWidget::setEnabled);
    connect(FromCheck, &QCheckBox::toggled, this, &TJournalForm::Refresh);
    connect(ToCheck, &QCheckBox::toggled, ToEdit, &QWidget::setEnabled);
    connect(ToCheck, &QCheckBox::toggled, this, &TJournalForm::Refresh);
    connect(RoomEdit, &QLineEdit::returnPressed, this, &TJournalForm::Refresh);
    connect(GuestEdit, &QLineEdit::returnPressed, this, &TJournalForm::Refresh);
    connect(RefreshBtn, &QPushButton::clicked, this, &TJournalForm::Refresh);
    connect(ExportBtn, &QPushButton::clicked, this, &TJournalForm::ExportBtnClick);

    // The first load. If the source throws, the window still opens, shows the error and has no
    // model.
    Refresh();
}

// An export under way goes on without the window, which then no longer tells its outcome.
TJournalForm::~TJournalForm() = default;

// Room and guest text is trimmed; empty text is passed on as it is. An unchecked date box leaves
// that bound as the filter's default.
TJournalFilter TJournalForm::FieldsFilter() const {
    TJournalFilter filter;
    filter.room = RoomEdit->text().trimmed().toStdString();
    filter.guest = GuestEdit->text().trimmed().toStdString();
    if (FromCheck->isChecked()) {
        filter.from = DayOf(FromEdit->date());
    }
    if (ToCheck->isChecked()) {
        filter.to = DayOf(ToEdit->date());
    }
    filter.kind = static_cast<TJournalKind>(KindCombo->currentIndex());
    return filter;
}

// A throw from the source is shown in the error line and leaves model_ null, so the next Refresh
// tries to open again. On success the model becomes a child of the form, and its Counted and
// Failed signals drive the count and error lines. Open does not load; Refresh does that next.
void TJournalForm::Open() {
    std::unique_ptr<TJournalQuery> query;
    try {
        query = source_();
    } catch (const std::exception& error) {
        ShowProblem(QString::fromStdString(error.what()));
        return;
    }
    model_ = new TJournalModel(std::move(query), this);
    Table->setModel(model_);
    SizeColumns();  // the sections exist now
    connect(model_, &TJournalModel::Counted, this,
            [this](int rows) { CountLabel->setText(tr("共 %1 条").arg(rows)); });
    connect(model_, &TJournalModel::Failed, this, &TJournalForm::ShowProblem);
    // ShowProblem re-enables export only while a model exists, so this is the point where export
    // first becomes possible.
    ExportBtn->setEnabled(true);
}

// Stopping the timer first means typing followed by Return reads once. Without a model, Refresh
// tries Open and returns quietly if that fails, because Open has already shown the error. Each
// Load resets the table, and the reading message stays until Counted or Failed replaces it.
void TJournalForm::Refresh() {
    filterDelay_->stop();
    if (!model_) {
        Open();
        if (!model_) {
            return;
        }
    }
    MessageLabel->hide();
    CountLabel->setText(tr("正在读取..."));
    model_->Load(FieldsFilter());
}

// Serves both open failures and model read failures. It clears the count and keeps export enabled
// only while a model exists.
void TJournalForm::ShowProblem(const QString& text) {
    MessageLabel->setText(text);
    MessageLabel->show();
    CountLabel->clear();
    ExportBtn->setEnabled(model_ != nullptr);
}

void TJournalForm::changeEvent(QEvent* event) {
    // The base handler runs first so the new font is in effect before anything is measured again.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        SizeColumns();
    }
}

void TJournalForm::SizeColumns() {
    // Row height is the font height plus 8 pixels. Rows are never measured by their contents, so
    // this sets every row.
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 8);
    if (!model_) {
        return;
    }
    // Wide enough for the header and a typical value, measured in the window's font: measuring
    // the rows themselves would read them all.
    const QString samples[TJournalModel::kColumnCount] = {
        QStringLiteral("REG-000000"),          QStringLiteral("0000000000"),
        QStringLiteral("0000000000"),          QStringLiteral("00"),
        QStringLiteral("0000-00-00 00:00:00"), QStringLiteral("0000-00-00 00:00:00"),
        QStringLiteral("0000-00-00 00:00:00"), QStringLiteral("否"),
        QStringLiteral("欧阳某某某"),          QStringLiteral("0000-00-00 00:00:00"),
    };
    // The samples follow the column order of TJournalModel::data, one per column.
    QHeaderView* header = Table->horizontalHeader();
    const QFontMetrics values = Table->fontMetrics();
    const QFontMetrics titles = header->fontMetrics();
    for (int column = 0; column < TJournalModel::kColumnCount; ++column) {
        const QString title = model_->headerData(column, Qt::Horizontal).toString();
        // Width is the wider of the sample in the table font and the title in the header font,
        // plus one average character and 12 pixels. Example: a 120 px sample, a 60 px title and a
        // 7 px average character give 139 px.
        header->resizeSection(column, std::max(values.horizontalAdvance(samples[column]),
                                               titles.horizontalAdvance(title)) +
                                          values.averageCharWidth() + 12);
    }
}

void TJournalForm::ExportBtnClick() {
    // A pending delayed refresh runs now. The export reads model_->Filter(), the filter of the
    // last Load, which would otherwise lag behind the fields.
    if (filterDelay_->isActive()) {
        Refresh();  // what the fields say, as the table will show it
    }
    if (!model_) {
        return;
    }
    const QString path = ChooseExportFile(
        QDir(DefaultExportFolder()).filePath(JournalExportName(QDate::currentDate())));
    if (path.isEmpty()) {
        return;
    }
    // Disabled until the finished handler re-enables it, so the button starts at most one export
    // at a time.
    ExportBtn->setEnabled(false);
    // A connection of its own, on a worker thread: the journal as it is now, read page by page
    // within one snapshot, through the function doorlock-journal writes its file with.
    auto write = [source = source_, filter = model_->Filter(), file = path.toStdString()] {
        ExportOutcome outcome;
        try {
            const std::unique_ptr<TJournalQuery> query = source();
            // Any std::exception from opening the query or writing the file becomes the outcome's
            // error text instead of escaping the worker.
            outcome.rows = WriteJournalCsvFile(*query, filter, file);
        } catch (const std::exception& error) {
            outcome.error = error.what();
        }
        return outcome;
    };
    auto* watcher = new QFutureWatcher<ExportOutcome>(this);
    connect(watcher, &QFutureWatcher<ExportOutcome>::finished, this, [this, watcher, path] {
        // deleteLater keeps the watcher alive while this handler still reads its result.
        watcher->deleteLater();
        ExportBtn->setEnabled(true);
        const ExportOutcome outcome = watcher->result();
        if (outcome.error.empty()) {
            ShowInformation(
                this,
                tr("已导出 %1 条记录到 %2").arg(static_cast<qulonglong>(outcome.rows)).arg(path));
        } else {
            ShowError(this, tr("导出失败：%1").arg(QString::fromStdString(outcome.error)));
        }
    });
    watcher->setFuture(QtConcurrent::run(std::move(write)));
}

void ShowJournalForm(QWidget& owner, TJournalForm::TJournalSource source) {
    // Looks only among the owner's direct children, so there is at most one journal window per
    // owner. An existing window keeps its own source, and the new source is dropped.
    TJournalForm* form = owner.findChild<TJournalForm*>(QString(), Qt::FindDirectChildrenOnly);
    if (!form) {
        form = new TJournalForm(std::move(source), &owner);
        // The window deletes itself when closed, so the next call builds a fresh one with the
        // source given then.
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    form->show();
    form->raise();
    form->activateWindow();
}
