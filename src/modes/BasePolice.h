#pragma once

#include <string>

// The registration data of a guest, as the police interface reads it.
struct TGuestInfo {
    std::string RoomNo;
    std::string EnterTime;
    std::string IdCardTypeID;  // not read: the reply always says 11
    std::string IdCardNo;
    std::string Name;
    std::string Nationality;
    std::string GenderID;      // must hold a whole number
    std::string SalutationID;  // not read: the reply derives it from GenderID
    std::string CountryCode;
    std::string ProvinceCode;
    std::string Address;
    std::string Birthday;
};

// A guest-data source, supplied by whoever installs one; the system has none of its own.
class TBasePolice {
public:
    virtual ~TBasePolice() = default;

    virtual void ShowOptions() = 0;
    // The current guest, or null when there is none. The record stays the provider's; callers read
    // it at once.
    virtual const TGuestInfo* GetCurrentGuest() = 0;
};
