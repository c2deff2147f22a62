#pragma once

#include "host/net/Connection.h"
#include "host/net/MessageHandler.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// What the handlers of one server saw, and how they answer.
struct Recorder {
    std::mutex mutex;
    std::vector<std::string> requests;
    std::function<void(TConnection&, const std::string&)> behaviour =
        [](TConnection& connection, const std::string& request) {
            SendReplyText(connection, "got:" + request);
        };

    std::vector<std::string> Requests() {
        std::lock_guard lock(mutex);
        return requests;
    }
};

class RecordingHandler final : public TMessageHandler {
public:
    explicit RecordingHandler(Recorder& recorder) : recorder_(recorder) {}
    std::string RequestType(const std::string& request) const override { return request; }
    void HandleMessage(TConnection& connection, const std::string& request) override {
        {
            std::lock_guard lock(recorder_.mutex);
            recorder_.requests.push_back(request);
        }
        recorder_.behaviour(connection, request);
    }

private:
    Recorder& recorder_;
};

// The text as a client sends it: NUL-terminated.
inline std::string Frame(std::string_view text) {
    return std::string(text) + '\0';
}
