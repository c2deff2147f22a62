#pragma once

#include "host/log/LogFile.h"
#include "host/settings/ProfileFile.h"
#include "host/text/CodePage.h"
#include "lock/LockDll.h"
#include "service/ServiceApplication.h"
#include "support/Database.h"
#include "support/LogLines.h"
#include "support/ProgramFolder.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The service as a whole, in a fresh program directory, with the simulated encoder, a real
// Client.db and a fixed clock; requests go over loopback TCP.
class ServiceFixture : public testing::Test {
protected:
    using Rows = std::vector<std::vector<std::string>>;

    ~ServiceFixture() override {
        service.reset();
        unsetenv("ENCODERSIM_DIR");
    }

    // Starts the door-lock service with these DoorlockOption keys (CR LF lines) in Option.ini.
    void Start(const std::string& doorlockOptions = "") {
        StartMode(smDoorlock, "[DoorlockOption]\r\n" + doorlockOptions,
                  [](TServiceApplication&) {});
    }

    // Starts the service in a mode, on any free port; install puts providers in place first.
    void StartMode(TServiceMode mode, const std::string& options,
                   const std::function<void(TServiceApplication&)>& install) {
        folder.WriteFile(
            "Option.ini",
            "[SysOption]\r\nDoorlockPortNo=0\r\nPolicePortNo=0\r\nMemberPortNo=0\r\n" + options);
        setenv("ENCODERSIM_DIR", folder.Dir().c_str(), 1);
        EndSession();
        folder.WriteFile("EncoderSim.log", "");
        service = std::make_unique<TServiceApplication>(folder.Dir(), mode, clock);
        install(*service);
        service->StartServer([](const std::string&) {});
    }

    // Runs f as a job on the encoder queue and waits for it, as everything that touches what the
    // handlers use must (a test's fake provider included).
    template <typename F>
    auto OnQueue(F&& f) {
        std::packaged_task<decltype(f())()> task(std::forward<F>(f));
        auto result = task.get_future();
        service->Host().Queue.Submit([&task] { task(); });
        return result.get();
    }

    // The reply without its NUL; "(none)" when the server closed without one.
    std::string Send(const std::string& request) {
        const std::string reply = Exchange(service->Host().ListeningPort(), request + '\0');
        if (reply.empty()) {
            return "(none)";
        }
        EXPECT_EQ(reply.back(), '\0');
        EXPECT_EQ(reply.find('\0'), reply.size() - 1);
        return reply.substr(0, reply.size() - 1);
    }

    // The day's log file: its name in the folder, its text, its entries without their stamps (an
    // entry keeps its unstamped continuation lines) and without the service's start lines.
    std::string LogName() const { return TLogFile::FileNameFor("", kNow); }
    std::string LogText() const { return ReadLogText(folder.Path(LogName())); }
    std::vector<std::string> Log() const { return WithoutStartLines(LogEntries(LogText())); }

    std::vector<std::string> EncoderJournal() const { return folder.ReadLines("EncoderSim.log"); }

    Rows Query(const std::string& sql) const {
        return QueryDatabase(folder.Path("Client.db"), sql);
    }

    static constexpr DateTimeParts kNowParts{2008, 12, 5, 10, 0, 0};
    const TDateTime kNow = EncodeDateTime(kNowParts);
    TFixedClock clock{kNow};
    ProgramFolder folder{"Client.db", "Install.ini"};
    std::unique_ptr<TServiceApplication> service;
};

// An IssueCard request with the eleven children in order.
inline std::string IssueCardRequest(const std::string& room, const std::string& copy,
                                    const std::string& checkIn = "2008-12-01</A><A>14:00:00",
                                    const std::string& checkOut = "2008-12-03</A><A>12:00:00",
                                    const std::string& type = "IssueCard") {
    return "<DoorRequest type=\"" + type + "\"><RequestID/><A>REG-7</A><A>00</A><A>01</A><A>" +
           room + "</A><A>张三</A><A>" + checkIn + "</A><A>" + checkOut + "</A><A>" + copy +
           "</A></DoorRequest>";
}

// Lower-case hexadecimal of the bytes, as the encoder journal writes texts.
inline std::string Utf8ToHex(const std::string& text) {
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : Utf8ToGbk(text)) {
        hex += kHex[c >> 4];
        hex += kHex[c & 0x0F];
    }
    return hex;
}

inline std::string DoorResponse(const std::string& code, const std::string& message,
                                const std::string& cardNo) {
    return "<DoorResponse><RequestID></RequestID><ResultCode>" + code +
           "</ResultCode><ResultMessage>" + message + "</ResultMessage><CardNo>" + cardNo +
           "</CardNo></DoorResponse>";
}
