// The PC's key codes as a key read gives them: the character codes the
// program acts on, and the scan codes that follow a 0 for an extended key.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kKeyExtended = 0;  // no character code: the scan code follows
inline constexpr std::uint8_t kKeyCtrlC = 3;
inline constexpr std::uint8_t kKeyTab = 9;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyEsc = 27;

inline constexpr std::uint8_t kScanCtrlAt = 3;  // Ctrl-@ (NUL) comes as 0, 3
inline constexpr std::uint8_t kScanShiftTab = 15;
inline constexpr std::uint8_t kScanF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPgUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPgDn = 81;
inline constexpr std::uint8_t kScanIns = 82;
inline constexpr std::uint8_t kScanDel = 83;
