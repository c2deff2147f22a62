/*
 * Administrator password checks and changes, always on the entry with blanks and control
 * characters trimmed from both ends. ChangePassword is HashPasswordChange followed by
 * ApplyPasswordChange, so a caller can run the slow hash off a responsive thread and apply the
 * result afterwards.
 */
#include "admin/AdminPassword.h"

#include "host/settings/PasswordHash.h"
#include "host/text/TextTrim.h"

#include <filesystem>

bool CheckPasswordEntry(const TSysOption& sysOption, std::string_view entry) {
    return sysOption.PasswordMatches(TrimBlanksAndControls(entry));
}

PasswordChange ChangePassword(TSysOption& sysOption, std::string_view entry,
                              std::string_view confirmation) {
    std::optional<std::string> stored = HashPasswordChange(entry, confirmation);
    if (!stored) {
        return PasswordChange::Mismatch;
    }
    ApplyPasswordChange(sysOption, std::move(*stored));
    return PasswordChange::Changed;
}

std::string PasswordRefusalText(const TSysOption& sysOption) {
    // A set Password means one is in force. Otherwise the text names the settings file's
    // directory: FileName data/Option.ini gives "--dir data", and a bare file name gives an empty
    // directory.
    if (sysOption.Password) {
        return kWrongPasswordText;
    }
    const std::string directory = std::filesystem::path(sysOption.FileName).parent_path().string();
    return "未设置管理员密码, 不接受任何密码。请在命令行运行 doorlockd --dir " + directory +
           " --set-password 设置密码。";
}

std::optional<std::string> HashPasswordChange(std::string_view entry,
                                              std::string_view confirmation) {
    const std::string password = TrimBlanksAndControls(entry);
    // Both sides are trimmed before comparing, so "abc " and " abc" match. The hash is computed
    // only when they agree.
    if (password != TrimBlanksAndControls(confirmation)) {
        return std::nullopt;
    }
    return HashPassword(password);
}

void ApplyPasswordChange(TSysOption& sysOption, std::string storedForm) {
    // The new form is assigned before Save, so when Save throws it is still in force in memory.
    sysOption.Password = std::move(storedForm);
    sysOption.Save();
}
