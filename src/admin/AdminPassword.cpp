#include "admin/AdminPassword.h"

#include "host/settings/PasswordHash.h"
#include "host/text/TextTrim.h"

bool CheckPasswordEntry(const TSysOption& sysOption, std::string_view entry) {
    return sysOption.PasswordMatches(TrimBlanksAndControls(entry));
}

PasswordChange ChangePassword(TSysOption& sysOption, std::string_view entry, std::string_view confirmation) {
    std::optional<std::string> stored = HashPasswordChange(entry, confirmation);
    if (!stored) {
        return PasswordChange::Mismatch;
    }
    ApplyPasswordChange(sysOption, std::move(*stored));
    return PasswordChange::Changed;
}

std::optional<std::string> HashPasswordChange(std::string_view entry, std::string_view confirmation) {
    const std::string password = TrimBlanksAndControls(entry);
    if (password != TrimBlanksAndControls(confirmation)) {
        return std::nullopt;
    }
    return HashPassword(password);
}

void ApplyPasswordChange(TSysOption& sysOption, std::string storedForm) {
    sysOption.Password = std::move(storedForm);
    sysOption.Save();
}
