#pragma once

#include <cstdint>
#include <string>

// The encoder settings of section DoorlockOption in Option.ini.
class TOption {
public:
    static constexpr const char* kSection = "DoorlockOption";

    // Stores the path; nothing is read.
    explicit TOption(std::string fileName);

    // Reads PortName, SoftwareName, VersionName, Server and CommonGate, each with its default.
    void Load();
    // Writes PortName, SoftwareName, VersionName, Server, then CommonGate as "00" whatever the
    // field holds. Throws std::runtime_error "Unable to write to <path>"; keys written before the
    // failing one stay written.
    void Save() const;

    // "USB" 0, "COM1".."COM8" 1..8 (case-sensitive); -1 for any other name.
    int32_t PortIndex() const;
    // "CHS" 1, "FHS" 2, "FHS-B" 3, "THS" 4, "MHS" 5, "FHS-MB" 6 (case-sensitive); -1 otherwise.
    int32_t SoftwareCode() const;
    // 9 for "V91", 8 for anything else.
    int32_t VersionCode() const;

    std::string FileName;
    std::string PortName;
    std::string SoftwareName;
    std::string Server;
    std::string VersionName;
    std::string CommonGate;
};
