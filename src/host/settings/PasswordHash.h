#pragma once

#include <string>
#include <string_view>

// The stored form of a password: libsodium's Argon2id string ("$argon2id$..."), salted afresh on
// every hash. Any other text is a clear-text password.

bool IsStoredPasswordForm(std::string_view value);

// Throws std::runtime_error when libsodium cannot be initialised or runs out of memory.
std::string HashPassword(std::string_view password);

// True when the entry matches: verified against a stored form, compared byte for byte with
// clear text.
bool PasswordMatchesStored(std::string_view stored, std::string_view entry);
