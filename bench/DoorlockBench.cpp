// Door-lock service benchmark, through the whole stack (TCP, queue, handler, log, simulated
// encoder, record store):
// - ReadCard against a bare epoll server of the same protocol in the same run, as a ratio;
// - IssueCard with the journal off and on;
// - the cost the queue adds to a request that waits behind others on a slow encoder.
// Run: build/bin/doorlock_bench [seconds-per-turn [rounds [queue]]] ("queue": only the last)

#include "BaselineServer.h"
#include "LoadClients.h"
#include "host/files/ProgramDirectory.h"
#include "host/net/ProcessLimits.h"
#include "host/settings/ProfileFile.h"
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
    return "<DoorRequest type=\"IssueCard\"><RequestID/><A>R</A><A>00</A><A>01</A><A>" +
           std::to_string(room) +
           "</A><A>Guest</A><A>2026-12-16</A><A>14:00:00</A><A>2026-12-18</A><A>12:00:00</A><A>0</"
           "A>"
           "</DoorRequest>";
}

// A door-lock service in a fresh folder with a card on the simulated encoder.
class BenchService {
public:
    BenchService(const fs::path& folder, bool journal, int encoderDelayMs = 0) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(ProgramDirectory() + "Client.db", folder / "Client.db");
        std::ofstream(folder / "Option.ini")
            << "[SysOption]\r\nDoorlockPortNo=0\r\n[DoorlockOption]\r\n"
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
// waits for the k jobs ahead of it, so it should take (k + 1) times the delay; what it takes beyond
// that, measured from its own send, is what the queue and the rest of the stack add.
void QueueWaitCost(const fs::path& folder, int delayMs, int clients) {
    using SteadyClock = std::chrono::steady_clock;
    BenchService service(folder, false, delayMs);
    struct Outcome {
        SteadyClock::time_point sent, answered;
        bool ok;
    };
    std::vector<std::future<Outcome>> replies;
    for (int i = 0; i < clients; ++i) {
        replies.push_back(std::async(std::launch::async, [&service] {
            const auto sent = SteadyClock::now();
            const bool ok = Exchange(service.Port(), kReadCard).find(kSuccess) != std::string::npos;
            return Outcome{sent, SteadyClock::now(), ok};
        }));
    }
    std::vector<Outcome> outcomes;
    for (auto& reply : replies) {
        outcomes.push_back(reply.get());
    }
    std::sort(outcomes.begin(), outcomes.end(),
              [](const Outcome& a, const Outcome& b) { return a.answered < b.answered; });
    std::vector<double> added;
    int failed = 0;
    for (size_t k = 0; k < outcomes.size(); ++k) {
        const double took =
            std::chrono::duration<double, std::milli>(outcomes[k].answered - outcomes[k].sent)
                .count();
        added.push_back(took - static_cast<double>(k + 1) * delayMs);
        failed += !outcomes[k].ok;
    }
    const double perJob = std::chrono::duration<double, std::milli>(outcomes.back().answered -
                                                                    outcomes.front().answered)
                                  .count() /
                              static_cast<double>(outcomes.size() - 1) -
                          delayMs;
    std::printf(
        "%d clients at once, encoder %d ms a card: time beyond (jobs ahead + 1) x %d ms: first "
        "served "
        "%.2f ms, last served %.2f ms, worst %.2f ms; each job beyond its %d ms: %.3f ms; failed "
        "%d\n",
        clients, delayMs, delayMs, added.front(), added.back(),
        *std::max_element(added.begin(), added.end()), delayMs, perJob, failed);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::stod(argv[1]) : 2.0;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 3;
    RaiseOpenFileLimit();
    const fs::path folder = fs::temp_directory_path() / "doorlock-bench";
    if (argc > 3 && std::string(argv[3]) == "queue") {
        QueueWaitCost(folder, 200, 16);
        return 0;
    }

    {
        TBaselineServer baseline(
            "<DoorResponse><RequestID></RequestID><ResultCode>200</"
            "ResultCode><ResultMessage>读卡成功"
            "</ResultMessage><CardNo>1001</CardNo></DoorResponse>");
        BenchService service(folder, false);
        std::printf("ReadCard through the whole stack against the bare server:\n\n");
        std::printf(
            "| clients | baseline requests/s | server requests/s | ratio | failed "
            "|\n|---|---|---|---|---|\n");
        for (int clients : {1, 16, 64}) {
            const Comparison c = CompareLoad(baseline.Port(), service.Port(), clients, seconds,
                                             rounds, kReadCard, kSuccess);
            std::printf("| %d | %.0f | %.0f | %.2f | %ld |\n", clients, c.baseline, c.measured,
                        c.Ratio(), c.failed);
            std::fflush(stdout);
        }
    }

    std::printf(
        "\nIssueCard:\n\n| journal | 1 client | 16 clients | 64 clients |\n|---|---|---|---|\n");
    for (const bool journal : {false, true}) {
        BenchService service(folder, journal);
        std::printf("| %s |", journal ? "on" : "off");
        for (int clients : {1, 16, 64}) {
            const LoadResult load =
                RunLoad(service.Port(), clients, seconds, IssueRequest(100 + clients), kSuccess);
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
