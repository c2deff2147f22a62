#pragma once

#include "DialogSteps.h"
#include "gui/DoorlockGui.h"
#include "gui/MainForm.h"
#include "gui/ServiceStatus.h"
#include "gui/TrafficView.h"
#include "lock/LockDll.h"
#include "service/ServiceApplication.h"
#include "support/ProgramFolder.h"
#include "support/ServiceFixture.h"
#include "support/TestClient.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// The desktop program's main window over the whole door-lock service in a fresh program
// directory with the simulated encoder; requests go over loopback TCP.
class MainWindowFixture : public testing::Test {
protected:
    ~MainWindowFixture() override {
        form.reset();
        service.reset();
        unsetenv("ENCODERSIM_DIR");
    }

    // Option.ini gets these lines after the server's own section.
    void Start(const std::string& moreOptions = "") {
        folder.WriteFile("Option.ini", "[SysOption]\r\nDoorlockPortNo=0\r\n" + moreOptions);
        setenv("ENCODERSIM_DIR", folder.Dir().c_str(), 1);
        EndSession();
        service = CreateDesktopService(folder.Dir(), smDoorlock);
        OpenWindow();
    }
    void OpenWindow() {
        form = std::make_unique<TMainForm>(*service);
        form->show();
    }

    // The reply without its NUL; empty when the server closed without one.
    std::string Request(const std::string& text) {
        std::string reply = Exchange(service->Host().ListeningPort(), text + '\0');
        if (!reply.empty()) {
            reply.pop_back();
        }
        return reply;
    }

    // What the traffic table shows, as the operator sees it (filtered).
    const QAbstractItemModel& Shown() const { return *form->Traffic->Table->model(); }
    int Rows() const { return Shown().rowCount(); }
    QString Cell(int row, int column) const { return Shown().index(row, column).data().toString(); }
    // Runs the event loop until the table shows this many rows.
    bool WaitForRows(int rows) {
        return ProcessEventsUntil([&] { return Rows() == rows; });
    }

    ProgramFolder folder{"Client.db", "Install.ini"};
    std::unique_ptr<TServiceApplication> service;
    std::unique_ptr<TMainForm> form;
};
