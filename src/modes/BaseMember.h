#pragma once

#include <cstdint>
#include <string>

// A member-card device, supplied by whoever installs one; the system has none of its own.
class TBaseMember {
public:
    virtual ~TBaseMember() = default;

    virtual void ShowOptions() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Beep() = 0;
    // True when the card was written.
    virtual bool WriteCard(const std::string& cardNo, const std::string& item2,
                           const std::string& item3, const std::string& item4, int32_t channel) = 0;
    // True when a card was read; the outputs come in empty.
    virtual bool ReadCard(bool readFlag, std::string& cardNo, std::string& password,
                          std::string& expireDate, std::string& guestName, std::string& score,
                          int32_t channel) = 0;
};
