/*
 * The service's main window: a pane of start and stop lines above a traffic view, a status bar,
 * and menu and toolbar actions for options, service settings, tests, the card journal, the admin
 * password and about. The constructor starts the server and the destructor stops it, and both
 * write their progress lines into the pane. Options, service settings, password change and closing
 * the window first ask for the admin password through ShowCheckPassword; test, journal and about
 * do not.
 */
#include "gui/MainForm.h"

#include "gui/AboutForm.h"
#include "gui/ChangePasswordForm.h"
#include "gui/CheckPasswordForm.h"
#include "gui/DoorlockTestForm.h"
#include "gui/JournalForm.h"
#include "gui/MemberTestForm.h"
#include "gui/MessageBoxes.h"
#include "gui/QueuedStep.h"
#include "gui/ServiceSettingsForm.h"
#include "gui/ServiceStatus.h"
#include "gui/ShownText.h"
#include "gui/TrafficView.h"
#include "host/settings/StoreOption.h"
#include "modes/PoliceMessageHandler.h"
#include "service/ServiceApplication.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

TMainForm::TMainForm(TServiceApplication& service) : QMainWindow(nullptr), service_(service) {
    setObjectName("MainForm");
    resize(873, 500);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        // Centres the window on the primary screen's free area, using the size just set.
        move(screen->availableGeometry().center() - rect().center());
    }
    BuildActions();
    // The start and stop lines stay in sight in a few lines above the traffic.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName("MainSplitter");
    split->setChildrenCollapsible(false);
    InfoMemo = new QPlainTextEdit(split);
    InfoMemo->setObjectName("InfoMemo");
    InfoMemo->setReadOnly(true);
    // Tall enough for two lines plus 12 pixels; with the splitter's collapsing turned off, the
    // pane cannot shrink below this.
    InfoMemo->setMinimumHeight(InfoMemo->fontMetrics().lineSpacing() * 2 + 12);
    Traffic = new TTrafficView(service_.Host().Traffic, split);
    split->addWidget(InfoMemo);
    split->addWidget(Traffic);
    split->setStretchFactor(1, 1);
    // The pane starts at its minimum and the traffic takes the rest. Stretch factor 1 gives any
    // later extra height to the traffic.
    split->setSizes({InfoMemo->minimumHeight(), height()});
    setCentralWidget(split);
    statusBar()->setObjectName("StatusBar");
    Status = new TServiceStatus(*statusBar(), service_);
    // Each new traffic entry refreshes the status bar.
    connect(Traffic, &TTrafficView::Added, Status, &TServiceStatus::Refresh);

    const QString title = ShownText(InfoOf(service_.Host().Mode).title);
    QApplication::setApplicationName(title);  // the caption of error boxes
    setWindowTitle(title);
    try {
        // A failed start is shown in an error box, and the window still opens.
        service_.StartServer([this](const std::string& line) { AppendInfo(line); });
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));  // nothing listens until a restart
    }
    // Runs whether the start succeeded or not, so the status bar shows the outcome.
    Status->Refresh();
}

TMainForm::~TMainForm() {
    try {
        // Errors are caught here because an exception escaping a destructor would end the program.
        service_.StopServer([this](const std::string& line) { AppendInfo(line); });
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
}

void TMainForm::BuildActions() {
    const auto action = [this](const char* name, const QString& caption,
                               QStyle::StandardPixmap icon) {
        auto* created = new QAction(caption, this);
        created->setObjectName(name);
        // SP_CustomBase is used as the value meaning no icon; the test action passes it.
        if (icon != QStyle::SP_CustomBase) {
            created->setIcon(style()->standardIcon(icon));
        }
        return created;
    };
    OptionAction = action("OptionAction", tr("选项(&O)..."), QStyle::SP_FileDialogDetailedView);
    ChangePasswordAction =
        action("ChangePasswordAction", tr("更改管理员密码(&C)"), QStyle::SP_DialogResetButton);
    AboutAction = action("AboutAction", tr("关于(&A)..."), QStyle::SP_MessageBoxInformation);
    ExitAction = action("ExitAction", tr("退出(&X)"), QStyle::SP_DialogCloseButton);
    TestAction = action("TestAction", tr("测试(&T)"), QStyle::SP_CustomBase);
    ServiceSettingsAction =
        action("ServiceSettingsAction", tr("服务设置(&S)..."), QStyle::SP_FileDialogListView);
    JournalAction = action("JournalAction", tr("发卡记录(&J)"), QStyle::SP_FileDialogContentsView);
    JournalAction->setVisible(service_.Host().Mode == smDoorlock);  // the only mode with a journal

    QMenu* file = menuBar()->addMenu(tr("文件(&F)"));
    file->addAction(ExitAction);
    QMenu* tools = menuBar()->addMenu(tr("工具(&T)"));
    tools->addAction(OptionAction);
    tools->addAction(ServiceSettingsAction);
    tools->addAction(TestAction);
    tools->addAction(JournalAction);
    tools->addSeparator();
    tools->addAction(ChangePasswordAction);
    QMenu* help = menuBar()->addMenu(tr("帮助(&H)"));
    help->addAction(AboutAction);

    // The toolbar repeats the menu actions except Test, which is only in the tools menu.
    QToolBar* toolBar = addToolBar(QStringLiteral("ToolBar"));
    toolBar->setObjectName("ToolBar");
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->addAction(OptionAction);
    toolBar->addAction(ServiceSettingsAction);
    toolBar->addAction(ChangePasswordAction);
    toolBar->addAction(JournalAction);
    toolBar->addSeparator();
    toolBar->addAction(AboutAction);
    toolBar->addSeparator();
    toolBar->addAction(ExitAction);

    // close() goes through closeEvent, so Exit also asks for the password.
    connect(ExitAction, &QAction::triggered, this, &QWidget::close);
    connect(OptionAction, &QAction::triggered, this, &TMainForm::OptionActionExecute);
    connect(ServiceSettingsAction, &QAction::triggered, this, [this] {
        if (ShowCheckPassword(service_.Host().SysOption, this)) {
            ShowServiceSettingsForm(service_.Host().SysOption, service_.Host().Queue, this);
        }
    });
    connect(ChangePasswordAction, &QAction::triggered, this,
            &TMainForm::ChangePasswordActionExecute);
    connect(AboutAction, &QAction::triggered, this, [this] { ShowAbout(service_.Host().Mode); });
    connect(TestAction, &QAction::triggered, this, &TMainForm::TestActionExecute);
    // No password, as for Test: the journal window only reads the store.
    // The settings as they are when the window opens, as the service read them at its start.
    connect(JournalAction, &QAction::triggered, this, [this] {
        // The data directory is joined to the file name with no separator, so it must already end
        // with one.
        const std::string directory = service_.Host().DataDirectory;
        TStoreOption store(directory + "Option.ini");
        store.Load();
        // The source captures the store settings and the directory by value, so every query it
        // opens, exports included, uses the settings loaded here. If a journal window is already
        // open, it is reused and this source is not used.
        ShowJournalForm(*this, [store, directory] { return OpenJournalQuery(store, directory); });
    });
}

void TMainForm::AppendInfo(const std::string& line) {
    InfoMemo->appendPlainText(QString::fromStdString(line));
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A wrong or cancelled password ignores the close, so the server keeps running.
    if (ShowCheckPassword(service_.Host().SysOption, this)) {
        event->accept();
    } else {
        event->ignore();  // the window and the server stay as they were
    }
}

void TMainForm::OptionActionExecute() {
    if (!ShowCheckPassword(service_.Host().SysOption, this)) {
        return;
    }
    // Each mode opens its own provider's options; a mode whose provider is null does nothing.
    switch (service_.Host().Mode) {
        case smDoorlock:
            if (service_.DoorlockDriver) {
                service_.DoorlockDriver->ShowOptions();
            }
            break;
        case smPolice:
            if (service_.PoliceProvider) {
                service_.PoliceProvider->ShowOptions();
            }
            break;
        case smMember:
            if (service_.MemberProvider) {
                service_.MemberProvider->ShowOptions();
            }
            break;
    }
}

void TMainForm::ChangePasswordActionExecute() {
    if (ShowCheckPassword(service_.Host().SysOption, this)) {
        ShowChangePassword(service_.Host().SysOption, service_.Host().Queue, this);
    }
}

void TMainForm::TestActionExecute() {
    TEncoderQueue& queue = service_.Host().Queue;
    switch (service_.Host().Mode) {
        case smDoorlock:
            if (service_.DoorlockDriver) {
                // The lambda fetches DoorlockServices each time it is called rather than once
                // here.
                ShowDoorlockTestForm([&service = service_] { return service.DoorlockServices(); },
                                     queue);
            }
            break;
        case smPolice:
            if (service_.PoliceProvider) {
                ShowCurrentGuest();
            }
            break;
        case smMember:
            if (service_.MemberProvider) {
                ShowMemberTestForm(*service_.MemberProvider, queue);
            }
            break;
    }
}

void TMainForm::ShowCurrentGuest() {
    // Gets the current guest as XML through RunQueued on the encoder queue, then shows it. No
    // current guest gives an empty string, which the box shows as a message saying so.
    RunQueued<std::string>(
        *this, service_.Host().Queue,
        [provider = service_.PoliceProvider] {
            const TGuestInfo* guest = provider->GetCurrentGuest();
            return guest ? GuestToXml(*guest) : std::string();
        },
        [this](const std::string& text) {
            QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                            text.empty() ? tr("没有当前客人") : QString::fromStdString(text),
                            QMessageBox::Ok, this);
            // The box is modal and parented to the main window.
            box.exec();
        });
}
