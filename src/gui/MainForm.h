#pragma once

#include <QMainWindow>

class QAction;
class QPlainTextEdit;
class TServiceApplication;
class TServiceStatus;
class TTrafficView;

// The main window: its creation starts the request server, its destruction stops it. It shows the
// server's start and stop lines above the live traffic, and the service's state in the status bar.
// Closing it, the options, the service settings and the password change ask for the
// administrator password.
class TMainForm final : public QMainWindow {
    Q_OBJECT
public:
    // FormCreate: title of the service mode, then the server; a server that cannot start is
    // reported in the error box and the window opens all the same.
    explicit TMainForm(TServiceApplication& service);
    // FormDestroy: stops the server.
    ~TMainForm() override;

    QPlainTextEdit* InfoMemo;
    TTrafficView* Traffic;
    TServiceStatus* Status;
    QAction* ExitAction;
    QAction* OptionAction;
    QAction* ServiceSettingsAction;
    QAction* ChangePasswordAction;
    QAction* AboutAction;
    QAction* TestAction;
    QAction* JournalAction;

protected:
    void closeEvent(QCloseEvent* event) override;  // FormCloseQuery

private:
    void BuildActions();
    void AppendInfo(const std::string& line);
    void OptionActionExecute();
    void ChangePasswordActionExecute();
    void TestActionExecute();
    void ShowCurrentGuest();

    TServiceApplication& service_;
};
