// doorlock-gui-screenshots DIR [--english]: renders every window of the desktop program to PNG
// files in DIR, in Chinese or in English. Run it with QT_QPA_PLATFORM=offscreen on a machine
// without a display.

#include "admin/AdminPassword.h"
#include "gui/AboutForm.h"
#include "gui/ChangePasswordForm.h"
#include "gui/CheckPasswordForm.h"
#include "gui/DoorlockTestForm.h"
#include "gui/JournalForm.h"
#include "gui/JournalModel.h"
#include "gui/MainForm.h"
#include "gui/MemberTestForm.h"
#include "gui/OptionForm.h"
#include "gui/ServiceSettingsForm.h"
#include "gui/ShownText.h"
#include "gui/TrafficView.h"
#include "gui/Translation.h"
#include "host/files/ProgramDirectory.h"
#include "service/ServiceApplication.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <string>

namespace {

// Shows the widget and runs pending events so its layout is done and painted before grab() copies
// it. It writes DIR/name.png, prints the path and hides the widget again, so the next window is
// captured on its own. A failed write ends the whole program with status 1; the PNGs already
// written stay.
void Save(QWidget& widget, const QDir& dir, const char* name) {
    widget.show();
    QApplication::processEvents();
    const QString path = dir.filePath(QString::fromUtf8(name) + ".png");
    if (!widget.grab().save(path)) {
        std::cerr << "cannot write " << path.toStdString() << '\n';
        std::exit(1);
    }
    std::cout << path.toStdString() << '\n';
    widget.hide();
}

// A loopback connection playing the PMS; -1 when it cannot connect.
int ConnectLoopback(uint16_t port) {
    // If socket() fails, fd is -1 and the connect is skipped, so -1 comes back. If connect fails,
    // the socket is closed and -1 is returned. Either way, callers hand -1 on to SendAll, which
    // ignores it.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Makes one send call and reports only a negative result; the program goes on either way.
// MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE.
void SendAll(int fd, const std::string& bytes) {
    if (fd >= 0 && send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) {
        std::cerr << "cannot send a request\n";
    }
}

// One XML request on its own connection, waiting for the server to close it.
void Exchange(uint16_t port, const std::string& request) {
    // The request is ended with a NUL byte. The reply is read and thrown away until recv returns 0
    // or an error. That way each request is finished before the caller sends the next one.
    const int fd = ConnectLoopback(port);
    SendAll(fd, request + '\0');
    char buffer[4096];
    while (fd >= 0 && recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    if (fd >= 0) {
        close(fd);
    }
}

// A port nothing listens on a moment ago.
uint16_t FreePort() {
    // Binding to port 0 lets the kernel choose a free loopback port, and getsockname reads it
    // back. The socket is then closed, so the port is free only at that moment.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// A stay from today to the day after tomorrow.
std::string IssueCard(const std::string& room, const std::string& guest, const char* copy) {
    // day(from) is today plus from days as yyyy-MM-dd; for example, day(2) is the departure date
    // two days ahead.
    const auto day = [](int from) {
        return QDate::currentDate()
            .addDays(from)
            .toString(QStringLiteral("yyyy-MM-dd"))
            .toStdString();
    };
    // The fields go out in order: "R" plus room, "00", "01", room, guest, arrival day at 14:00:00,
    // departure day at 12:00:00, then copy. MakeTraffic sends room 0101 once with "0" and once
    // with "1".
    return "<DoorRequest type=\"IssueCard\"><RequestID/><A>R" + room + "</A><A>00</A><A>01</A><A>" +
           room + "</A><A>" + guest + "</A><A>" + day(0) + "</A><A>14:00:00</A><A>" + day(2) +
           "</A><A>12:00:00</A><A>" + copy + "</A></DoorRequest>";
}

// Fills the traffic table with what a PMS might send: cards over XML, a key over FIAS (the
// link is kept open, so the status bar shows it alive), a request of an unknown type.
int MakeTraffic(TMainForm& form, TServiceApplication& service, uint16_t fiasPort) {
    // DoorlockPortNo=0 in Option.ini lets the service choose its own port, so the port is read
    // back from the host.
    const uint16_t port = service.Host().ListeningPort();
    Exchange(port, IssueCard("0101", "张三", "0"));
    Exchange(port, IssueCard("0101", "张三", "1"));
    Exchange(port, "<DoorRequest type=\"ReadCard\"/>");
    // fiasPort is the port main wrote into the [Fias] section of Option.ini.
    const int fias = ConnectLoopback(fiasPort);
    SendAll(fias, "\x02LS|DA260302|TI101500|\x03\x02LA|DA260302|TI101500|\x03");
    // The departure day, two days ahead, in yyMMdd form, goes into the GD field of the key request
    // below.
    const std::string departure =
        QDate::currentDate().addDays(2).toString(QStringLiteral("yyMMdd")).toStdString();
    SendAll(fias, "\x02KR|WS3|RN0205|KTN|GD" + departure + "|\x03");
    Exchange(port, IssueCard("0308", "李四", "0"));
    Exchange(port, "<DoorRequest type=\"Refund\"/>");
    Exchange(port, "<DoorRequest type=\"ReadCard\"/>");
    QElapsedTimer waited;
    waited.start();
    QTableView& table = *form.Traffic->Table;
    // Seven rows are expected: six XML exchanges plus the one FIAS key request. The loop serves Qt
    // events in 20 ms slices for at most 10 s; if the rows never arrive, the picture is taken
    // anyway.
    while (table.model()->rowCount() < 7 && waited.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    table.selectRow(0);
    // The FIAS socket is returned still open; main closes it only after the main window has been
    // saved.
    return fias;
}

// A journal of a dozen cards, written as the server writes them: through the record store, in a
// job on the encoder queue.
void AddSampleCards(TServiceApplication& service) {
    struct Card {
        const char* room;
        const char* guest;
        bool copy;
    };
    const Card cards[] = {
        {"010101", "张三", false},       {"010102", "李四", false},
        {"010101", "张三", true},        {"010205", "王芳", false},
        {"020301", "John Smith", false}, {"020302", "陈静", false},
        {"010205", "王芳", true},        {"030108", "刘洋", false},
        {"030110", "欧阳明", false},     {"020301", "John Smith", true},
        {"010306", "赵敏", false},       {"030108", "刘洋", true},
    };
    // The job runs on the service's queue and captures cards and done by reference. The future's
    // wait keeps both alive until set_value, and it guarantees all twelve records exist before any
    // window opens.
    std::promise<void> done;
    service.Host().Queue.Submit([&] {
        TDoorlockRecordManager& store = service.RecordStore();
        int minute = 0;
        for (const Card& card : cards) {
            // minute steps by 7 (0, 7, ... 77), and n = minute / 50 moves the day. Cards at
            // minutes 0 to 49 are checked in on 6 May; from minute 56 on (the ninth card) they
            // fall on 7 May. For example, minute 56 gives an issue time of 7 May at 14:11,
            // "REG-2456" and "1057".
            const int n = minute / 50;
            const TDateTime checkIn = EncodeDateTime({2024, 5, 6 + n, 14, 0, 0});
            const TDateTime issued = EncodeDateTime({2024, 5, 6 + n, 14, 5 + minute % 50, 0});
            // Copies pass the check-in time as the fifth argument and new cards pass 0. Departure
            // is two days after check-in, at 12:00.
            store.AddIssueCardRecord(
                "REG-" + std::to_string(2400 + minute), std::to_string(1001 + minute), card.room, 1,
                card.copy ? checkIn : 0, checkIn, EncodeDateTime({2024, 5, 8 + n, 12, 0, 0}),
                card.copy, card.guest, issued);
            minute += 7;
        }
        done.set_value();
    });
    done.get_future().wait();
}

// Waits until the journal window has read every row it holds.
void WaitForJournal(TJournalForm& journal) {
    // The window is shown first. The wait ends when the model exists, has finished counting, and
    // can return its last row; an empty journal counts as done at once. It gives up after 10 s.
    journal.show();
    QElapsedTimer waited;
    waited.start();
    const auto read = [&journal] {
        const TJournalModel* model = journal.Model();
        return model && !model->Counting() &&
               (model->rowCount() == 0 || model->Row(model->rowCount() - 1));
    };
    while (!read() && waited.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // --english is taken only as the second argument of exactly two. Any other argument count, or
    // a different second argument, gives the usage text and status 64.
    const bool english = argc == 3 && std::string(argv[2]) == "--english";
    if (argc != 2 && !english) {
        std::cerr << "Usage: doorlock-gui-screenshots DIR [--english]\n";
        return 64;
    }
    if (english) {
        InstallTranslation(application, QLocale(QLocale::English, QLocale::UnitedStates));
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath creates DIR and any missing parents; its result is not checked here, so an unusable
    // DIR shows up as the first failed Save.
    QDir().mkpath(out.path());

    // A scratch program directory: listen on any free port, simulated encoder state inside.
    QTemporaryDir scratch;
    // QTemporaryDir deletes the scratch directory when main returns. The trailing slash lets file
    // names be appended directly.
    const std::string dir = scratch.path().toStdString() + "/";
    const uint16_t fiasPort = FreePort();
    // Written with CR LF line ends. The [Fias] port is the one FreePort found, and MakeTraffic
    // later connects to that same port.
    std::ofstream(dir + "Option.ini") << "[SysOption]\r\nDoorlockPortNo=0\r\n"
                                      << "[DoorlockOption]\r\nSaveDoorlockRecord=1\r\n"
                                      << "[Fias]\r\nMode=2\r\nPort=" << fiasPort << "\r\n";
    // The empty record store the build makes beside the programs.
    std::error_code copyError;
    // A missing or unreadable Client.db beside the program ends the run with status 1 before any
    // service starts.
    std::filesystem::copy_file(ProgramDirectory() + "Client.db", dir + "Client.db", copyError);
    if (copyError) {
        std::cerr << "cannot copy " << ProgramDirectory() << "Client.db: " << copyError.message()
                  << '\n';
        return 1;
    }
    // The variable is set before the service is constructed, so the simulated encoder's files go
    // into the scratch directory.
    setenv("ENCODERSIM_DIR", dir.c_str(), 1);
    TServiceApplication service(dir, smDoorlock);
    AddSampleCards(service);

    {
        // Every form lives inside this block, so all of them are destroyed before service, which
        // was constructed earlier.
        TMainForm mainForm(service);
        mainForm.show();
        const int fias = MakeTraffic(mainForm, service, fiasPort);
        Save(mainForm, out, "main-window");
        close(fias);
        TCheckPasswordForm check(service.Host().SysOption, &mainForm);
        Save(check, out, "check-password");
        TChangePasswordForm change(service.Host().SysOption, service.Host().Queue, &mainForm);
        Save(change, out, "change-password");
        TOptionForm options(service.Host().Option, service.Host().Queue);
        Save(options, out, "lock-options");
        TServiceSettingsForm settings(service.Host().SysOption, service.Host().Queue);
        Save(settings, out, "service-settings");
        TAboutForm about(smDoorlock);
        Save(about, out, "about");
        TDoorlockTestForm test([&service] { return service.DoorlockServices(); },
                               service.Host().Queue);
        Save(test, out, "encoder-test");
        // The member-card device's dialog needs a device; this one does nothing.
        struct IdleMember final : TBaseMember {
            void ShowOptions() override {}
            void Open() override {}
            void Close() override {}
            void Beep() override {}
            bool WriteCard(const std::string&, const std::string&, const std::string&,
                           const std::string&, int32_t) override {
                return false;
            }
            bool ReadCard(bool, std::string&, std::string&, std::string&, std::string&,
                          std::string&, int32_t) override {
                return false;
            }
        } member;
        TMemberTestForm memberTest(member, service.Host().Queue);
        Save(memberTest, out, "member-test");
        QMessageBox notice(QMessageBox::Information, ShownText(kMessageCaption),
                           ShownText(kPasswordChangedText), QMessageBox::Ok);
        Save(notice, out, "message");
        // The journal reads the scratch copy of Client.db, which holds the twelve sample cards
        // written by AddSampleCards.
        TJournalForm journal(dir + "Client.db", &mainForm);
        WaitForJournal(journal);
        Save(journal, out, "journal");
    }
    return 0;
}
