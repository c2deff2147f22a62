// Record store benchmark: IssueCard with the journal and the per-room times on, through the whole
// stack, the store on PostgreSQL (a local server on its Unix socket, writes synced to disk as
// SQLite's are) against the store on SQLite, the two services taking turns in the same run.
// Run: build/bin/store_bench [seconds-per-turn [rounds]]

#include "LoadClients.h"
#include "host/files/ProgramDirectory.h"
#include "host/net/ProcessLimits.h"
#include "lock/LockDll.h"
#include "service/ServiceApplication.h"
#include "support/PostgresServer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kSuccess = "<ResultCode>200</ResultCode>";

std::string IssueRequest(int room) {
    return "<DoorRequest type=\"IssueCard\"><RequestID/><A>R</A><A>00</A><A>01</A><A>" +
           std::to_string(room) +
           "</A><A>Guest</A><A>2026-12-16</A><A>14:00:00</A><A>2026-12-18</A><A>12:00:00</A>"
           "<A>0</A></DoorRequest>";
}

// A door-lock service in a fresh folder, journaling to the store the [Store] lines choose.
class StoreService {
public:
    StoreService(const fs::path& folder, const std::string& storeLines) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(ProgramDirectory() + "Client.db", folder / "Client.db");
        std::ofstream(folder / "Option.ini")
            << "[SysOption]\r\nDoorlockPortNo=0\r\n[DoorlockOption]\r\n"
            << "UseNativeDoorlockDb=1\r\nSaveDoorlockRecord=1\r\n"
            << storeLines;
        service_ = std::make_unique<TServiceApplication>(folder.string() + "/", smDoorlock);
        service_->StartServer([](const std::string&) {});
    }
    uint16_t Port() const { return service_->Host().ListeningPort(); }

private:
    std::unique_ptr<TServiceApplication> service_;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::stod(argv[1]) : 2.0;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 3;
    RaiseOpenFileLimit();
    const fs::path root = fs::temp_directory_path() / "doorlock-store-bench";
    fs::remove_all(root);
    // One simulated encoder for both services: they take turns, never overlap.
    fs::create_directories(root / "encoder");
    setenv("ENCODERSIM_DIR", (root / "encoder").c_str(), 1);
    EndSession();

    PostgresServer server(true);
    server.CreateRecordStore();
    const std::string fsync = server.Query("show fsync").at(0).at(0);
    {
        StoreService sqlite(root / "sqlite", "");
        StoreService postgres(root / "postgresql", "[Store]\r\nEngine=postgresql\r\nConnection=" +
                                                       server.Connection() + "\r\n");
        std::printf(
            "IssueCard, journal on, PostgreSQL (fsync %s) against SQLite:\n\n"
            "| clients | SQLite requests/s | PostgreSQL requests/s | ratio | failed |\n"
            "|---|---|---|---|---|\n",
            fsync.c_str());
        for (int clients : {1, 16}) {
            const Comparison c = CompareLoad(sqlite.Port(), postgres.Port(), clients, seconds,
                                             rounds, IssueRequest(100 + clients), kSuccess);
            std::printf("| %d | %.0f | %.0f | %.2f | %ld |\n", clients, c.baseline, c.measured,
                        c.Ratio(), c.failed);
            std::fflush(stdout);
        }
    }
    fs::remove_all(root);
    return 0;
}
