/*
 * Hashes and checks passwords as libsodium Argon2id strings at its interactive limits. A stored
 * value not in that form is compared as plain text.
 */
#include "host/settings/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace {

constexpr std::string_view kStoredPrefix = "$argon2id$";

void InitialiseSodium() {
    // This fails only on a negative result; a repeat call after success is harmless, so each entry
    // point calls it.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium cannot be initialised");
    }
}

}  // namespace

bool IsStoredPasswordForm(std::string_view value) {
    return value.starts_with(kStoredPrefix);
}

std::string HashPassword(std::string_view password) {
    InitialiseSodium();
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(stored, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("Out of memory while hashing the password");
    }
    return stored;
}

bool PasswordMatchesStored(std::string_view stored, std::string_view entry) {
    if (!IsStoredPasswordForm(stored)) {
        return stored == entry;
    }
    InitialiseSodium();
    // The verify call needs a NUL-terminated string, which a string_view does not promise.
    const std::string terminated(stored);
    return crypto_pwhash_str_verify(terminated.c_str(), entry.data(), entry.size()) == 0;
}
