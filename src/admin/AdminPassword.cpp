#include "admin/AdminPassword.h"

#include "host/TextTrim.h"

std::string TrimEntry(std::string_view entry) { return TrimBlanksAndControls(entry); }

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
