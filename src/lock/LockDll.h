#pragma once

// The six functions of the lock vendor's encoder library, as this system calls them. Every
// function but EndSession answers 0 for success and a failure code otherwise. Texts are
// NUL-terminated GBK. The programs link against the library when they are loaded: without it they
// do not start.

#include <cstdint>

#if defined(_WIN32)
#define LOCKDLL_CALL __stdcall
#else
#define LOCKDLL_CALL
#endif

#if defined(LOCKDLL_BUILDING)
#define LOCKDLL_API __attribute__((visibility("default")))
#else
#define LOCKDLL_API
#endif

extern "C" {

LOCKDLL_API uint32_t LOCKDLL_CALL StartSession_v2(int32_t softwareCode, int32_t versionCode,
                                                  const char* server, const char* user);
LOCKDLL_API uint32_t LOCKDLL_CALL EndSession();
LOCKDLL_API uint32_t LOCKDLL_CALL EraseKeyCard(int32_t port, int32_t option);
LOCKDLL_API uint32_t LOCKDLL_CALL NewKey(int32_t port, const char* room, const char* commonGate,
                                         const char* times, const char* guest, int32_t option1,
                                         int32_t option2, int32_t option3, int64_t* cardNo);
LOCKDLL_API uint32_t LOCKDLL_CALL DupKey(int32_t port, const char* room, const char* commonGate,
                                         const char* times, const char* guest, int32_t option1,
                                         int32_t option2, int32_t option3, int64_t* cardNo);
// The five buffers hold 128 bytes each; the card number goes to cardNo.
LOCKDLL_API uint32_t LOCKDLL_CALL ReadKeyCard(int32_t port, char* text1, char* text2, char* text3,
                                              char* text4, char* text5, int32_t* cardNo,
                                              int32_t* value2, int32_t* value3);
}

// Known failure codes.
inline constexpr uint32_t kLockNoSession = 0xFFFF0001;
inline constexpr uint32_t kLockNoCard = 0xFFFF0002;
inline constexpr uint32_t kLockBlankCard = 0xFFFF0003;  // also "nothing to erase"
inline constexpr uint32_t kLockBadPort = 0xFFFF0005;
inline constexpr uint32_t kLockBadSoftware = 0xFFFF0006;
