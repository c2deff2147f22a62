#pragma once

#include <string>

// What the PMS puts into an IssueCard request.
struct IssueCardFields {
    std::string registerId;
    std::string building;
    std::string floor;
    std::string room;
    std::string guest;
    std::string checkInDate;  // yyyy-MM-dd
    std::string checkInTime;  // hh:mm:ss
    std::string checkOutDate;
    std::string checkOutTime;
    bool copy = false;
};

// The request documents, as a PMS sends them (without the terminating NUL).
std::string IssueCardRequest(const IssueCardFields& fields);
std::string ReadCardRequest();
std::string EraseCardRequest();

// The ResultCode of a DoorResponse (or of any reply with that element); empty when there is none.
std::string ResultCodeOf(const std::string& reply);
