/*
 * Checks the link state the service reports through FiasState in server and client mode. Each test
 * starts the service with a Fias section and polls until the state reaches a stage. It then reads
 * the state's where text and its count of connections. A service without the section reports no
 * state at all.
 */
#include "fias/FiasService.h"

#include "FiasPeer.h"
#include "support/ServiceFixture.h"

#include <thread>

namespace {

using namespace std::chrono_literals;
using TStage = TFiasLinkState::TStage;

// The link's state as the window's status bar reads it, through the running service.
class FiasServiceStateTest : public ServiceFixture {
protected:
    void StartLink(const std::string& fias) { Start("[Fias]\r\n" + fias); }

    // Waits until the state is this stage; the last state seen either way.
    TFiasLinkState WaitFor(TStage stage) {
        TFiasLinkState state;
        for (int i = 0; i < 500; ++i) {
            state = service->FiasState().value_or(TFiasLinkState{});
            if (state.stage == stage) {
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        return state;
    }
};

TEST_F(FiasServiceStateTest, ServerModeListensThenNamesTheConnectedAndTheAlivePms) {
    const uint16_t port = FreePort();
    StartLink("Mode=2\r\nPort=" + std::to_string(port) + "\r\n");
    TFiasLinkState state = WaitFor(TStage::Listening);
    EXPECT_EQ(state.stage, TStage::Listening);
    // Listening names the port; once connected, where names the PMS address instead.
    EXPECT_EQ(state.where, std::to_string(port));
    EXPECT_EQ(state.links, 0u);
    {
        FiasPeer pms = FiasPeer::Connect(port);
        state = WaitFor(TStage::Connected);
        EXPECT_EQ(state.stage, TStage::Connected);
        EXPECT_TRUE(state.where.starts_with("127.0.0.1:")) << state.where;
        EXPECT_EQ(state.links, 1u);
        pms.Send("LS|DA081205|TI095959|");
        // The six start-up records are read off before the LA that makes the link alive.
        for (int i = 0; i < 6; ++i) {
            pms.Next();  // the link start-up
        }
        pms.Send("LA|DA081205|TI100000|");
        EXPECT_EQ(WaitFor(TStage::Alive).stage, TStage::Alive);
    }
    // Leaving the block closes the PMS socket, which sends the link back to listening with no
    // connections.
    EXPECT_EQ(WaitFor(TStage::Listening).links, 0u);  // the PMS went away
    // After StopServer, FiasState still reports the link, now Off.
    service->StopServer([](const std::string&) {});
    EXPECT_EQ(service->FiasState()->stage, TStage::Off);
}

TEST_F(FiasServiceStateTest, ClientModeConnectsToTheConfiguredHost) {
    FiasPmsListener pmsInterface;
    const std::string where = "127.0.0.1:" + std::to_string(pmsInterface.Port());
    StartLink("Mode=1\r\nHost=127.0.0.1\r\nPort=" + std::to_string(pmsInterface.Port()) + "\r\n");
    FiasPeer pms = pmsInterface.Accept();
    TFiasLinkState state = WaitFor(TStage::Connected);
    EXPECT_EQ(state.stage, TStage::Connected);
    EXPECT_EQ(state.where, where);
    pms.Send("LA|DA081205|TI100000|");
    state = WaitFor(TStage::Alive);
    EXPECT_EQ(state.stage, TStage::Alive);
    EXPECT_EQ(state.where, where);
}

// With nothing listening the link stays in Connecting and names the configured host and port.
TEST_F(FiasServiceStateTest, ClientModeWithoutAPmsInterfaceKeepsConnecting) {
    const uint16_t port = FreePort();  // nothing listens there
    StartLink("Mode=1\r\nHost=127.0.0.1\r\nPort=" + std::to_string(port) +
              "\r\nRetrySeconds=1\r\n");
    std::this_thread::sleep_for(100ms);
    const TFiasLinkState state = *service->FiasState();
    EXPECT_EQ(state.stage, TStage::Connecting);
    EXPECT_EQ(state.where, "127.0.0.1:" + std::to_string(port));
}

// Without a Fias section there is no state; Mode=1 with no Host gives a state that stays Off.
TEST_F(FiasServiceStateTest, ALinkOffInTheSettingsHasNoStateAndOneWithoutHostIsOff) {
    Start();
    EXPECT_EQ(service->FiasState(), std::nullopt);
    // The first service is dropped before the second start.
    service.reset();
    StartLink("Mode=1\r\n");
    ASSERT_TRUE(service->FiasState());
    EXPECT_EQ(service->FiasState()->stage, TStage::Off);
}

}  // namespace
