#pragma once

#include "host/settings/SysOption.h"

#include <optional>
#include <string>
#include <string_view>

// The decisions of the two administrator password dialogs. Every entry is taken with blanks and
// control characters off both ends.

// True when the trimmed entry matches the administrator password.
bool CheckPasswordEntry(const TSysOption& sysOption, std::string_view entry);

enum class PasswordChange { Mismatch, Changed };

// Mismatch when the two trimmed entries differ (byte for byte); otherwise the trimmed entry
// becomes the password (stored form) and the system settings are saved. The save's error
// ("Unable to write to ...") passes to the caller; the new password is in force in memory then.
PasswordChange ChangePassword(TSysOption& sysOption, std::string_view entry,
                              std::string_view confirmation);

// The two halves of ChangePassword, for a caller that keeps the slow hashing apart from the save.
// Nothing when the trimmed entries differ; otherwise the stored form of the new password
// (Argon2id: tens of milliseconds, so never on a thread that must stay responsive).
std::optional<std::string> HashPasswordChange(std::string_view entry,
                                              std::string_view confirmation);
// Puts the stored form into force and saves the system settings; throws as TSysOption::Save.
void ApplyPasswordChange(TSysOption& sysOption, std::string storedForm);

// What the password prompt says to a refused entry: "wrong password", or, when no password is in
// force at all (none set, no installation default), that none is accepted and how to set one.
std::string PasswordRefusalText(const TSysOption& sysOption);

inline constexpr const char* kMessageCaption = "提示";
inline constexpr const char* kWrongPasswordText = "密码错误 ！";
inline constexpr const char* kPasswordMismatchText = "您两次输入的密码不一致，请重新输入！";
inline constexpr const char* kPasswordChangedText = "管理员密码更改成功！";
