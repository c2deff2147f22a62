#include "admin/AdminPassword.h"

std::string TrimEntry(std::string_view entry) {
    while (!entry.empty() && static_cast<unsigned char>(entry.front()) <= ' ') {
        entry.remove_prefix(1);
    }
    while (!entry.empty() && static_cast<unsigned char>(entry.back()) <= ' ') {
        entry.remove_suffix(1);
    }
    return std::string(entry);
}

bool CheckPasswordEntry(const TSysOption& sysOption, std::string_view entry) {
    return sysOption.PasswordMatches(TrimEntry(entry));
}

PasswordChange ChangePassword(TSysOption& sysOption, std::string_view entry, std::string_view confirmation) {
    const std::string password = TrimEntry(entry);
    if (password != TrimEntry(confirmation)) {
        return PasswordChange::Mismatch;
    }
    sysOption.SetPassword(password);
    sysOption.Save();
    return PasswordChange::Changed;
}
