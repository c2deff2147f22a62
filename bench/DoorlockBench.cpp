// Door-lock service benchmark, through the whole stack (TCP, queue, handler, log, simulated
// encoder, record store):
// - ReadCard against a bare epoll server of the same protocol in the same run, as a ratio;
// - IssueCard with the journal off and on;
// - the cost the queue adds to a request that waits behind others on a slow encoder.
// Run: build/bin/doorlock_bench [seconds-per-turn [rounds]]

#include "BaselineServer.h"
#include "LoadClients.h"
#include "host/ProcessLimits.h"
#include "host/ProfileFile.h"
#include "host/ProgramDirectory.h"
#include "lock/LockDll.h"
#include "service/ServiceApplication.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kReadCard = "<DoorRequest type=\"ReadCard\"/>";
const std::string kSuccess = "<ResultCode>200</ResultCode>";

std::string IssueRequest(int room) {
    return "<DoorRequest type=\"IssueCard\"><RequestID/><A>R</A><A>00</A><A>01</A><A>" + std::to_string(room) +
           "</A><A>Guest</A><A>2026-12-16</A><A>14:00:00</A><A>2026-12-18</A><A>12:00:00</A><A>0</A>"
           "</DoorRequest>";
}

// A door-lock service in a fresh folder with a card on the simulated encoder.
class BenchService {
public:
    BenchService(const fs::path& folder, bool journal, int encoderDelayMs = 0) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(ProgramDirectory() + "Client.db", folder / "Client.db");
        std::ofstream(folder / "Option.ini") << "[SysOption]\r\nDoorlockPortNo=0\r\n[DoorlockOption]\r\n"
                                             << "UseNativeDoorlockDb=" << journal << "\r\n"
                                             << "SaveDoorlockRecord=" << journal << "\r\n";
        setenv("ENCODERSIM_DIR", folder.c_str(), 1);
        EndSession();
        service_ = std::make_unique<TServiceApplication>(folder.string() + "/", smDoorlock);
        service_->StartServer([](const std::string&) {});
        Exchange(Port(), IssueRequest(1));
        if (encoderDelayMs > 0) {
            ProfileFile((folder / "EncoderSim.ini").string())
                .WriteString("Encoder", "DelayMs", std::to_string(encoderDelayMs));
        }
    }
    uint16_t Port() const { return service_->Host().ListeningPort(); }

private:
    std::unique_ptr<TServiceApplication> service_;
};

// Sixteen ReadCard requests at once on an encoder that takes delayMs a card: the k-th served
// should take k times the delay; what it takes beyond that is the cost of waiting in the queue.
void QueueWaitCost(const fs::path& folder, int delayMs, int clients) {
    BenchService service(folder, false, delayMs);
    std::vector<std::future<std::pair<std::chrono::steady_clock::time_point, bool>>> replies;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < clients; ++i) {
        replies.push_back(std::async(std::launch::async, [&service] {
            const bool ok = Exchange(service.Port(), kReadCard).find(kSuccess) != std::string::npos;
            return std::make_pair(std::chrono::steady_clock::now(), ok);
        }));
    }
    std::vector<double> ends;
    int failed = 0;
    for (auto& reply : replies) {
        const auto [end, ok] = reply.get();
        ends.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        failed += !ok;
    }
    std::sort(ends.begin(), ends.end());
    std::vector<double> added;
    for (size_t k = 0; k < ends.size(); ++k) {
        added.push_back(ends[k] - static_cast<double>(k + 1) * delayMs);
    }
    std::sort(added.begin(), added.end());
    std::printf("%d clients at once, encoder %d ms a card: time beyond (jobs ahead + 1) x %d ms: "
                "median %.2f ms, worst %.2f ms, failed %d\n",
                clients, delayMs, delayMs, added[added.size() / 2], added.back(), failed);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::stod(argv[1]) : 2.0;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 3;
    RaiseOpenFileLimit();
    const fs::path folder = fs::temp_directory_path() / "doorlock-bench";

    {
        TBaselineServer baseline(
            "<DoorResponse><RequestID></RequestID><ResultCode>200</ResultCode><ResultMessage>读卡成功"
            "</ResultMessage><CardNo>1001</CardNo></DoorResponse>");
        BenchService service(folder, false);
        std::printf("ReadCard through the whole stack against the bare server:\n\n");
        std::printf("| clients | baseline requests/s | server requests/s | ratio | failed |\n|---|---|---|---|---|\n");
        for (int clients : {1, 16, 64}) {
            const Comparison c =
                CompareLoad(baseline.Port(), service.Port(), clients, seconds, rounds, kReadCard, kSuccess);
            std::printf("| %d | %.0f | %.0f | %.2f | %ld |\n", clients, c.baseline, c.measured, c.Ratio(), c.failed);
            std::fflush(stdout);
        }
    }

    std::printf("\nIssueCard:\n\n| journal | 1 client | 16 clients | 64 clients |\n|---|---|---|---|\n");
    for (const bool journal : {false, true}) {
        BenchService service(folder, journal);
        std::printf("| %s |", journal ? "on" : "off");
        for (int clients : {1, 16, 64}) {
            const LoadResult load = RunLoad(service.Port(), clients, seconds, IssueRequest(100 + clients), kSuccess);
            std::printf(" %.0f |", load.perSecond);
            std::fflush(stdout);
        }
        std::printf("\n");
    }

    std::printf("\n");
    QueueWaitCost(folder, 200, 16);
    fs::remove_all(folder);
    return 0;
}
