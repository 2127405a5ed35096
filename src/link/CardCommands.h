#pragma once
// The program card's command codes and the fixed addresses they are sent with: one table for
// the program and the simulator (docs/protocol.md describes each request).

#include <cstdint>

namespace servoprog::card {

// Framing A (block requests)
inline constexpr std::uint8_t kFactoryDefaults = 0x5A;  // read 1 byte at 0: 0xAA when restored
inline constexpr std::uint8_t kIdentityProbe = 0x8A;    // address 0, length 4 or 254
inline constexpr std::uint8_t kInitialise = 0x90;       // 32 status bytes at kInitialiseAddress
inline constexpr std::uint8_t kStatus = 0x91;           // read 32 bytes at 0
inline constexpr std::uint8_t kWriteMemory = 0xCB;      // servo parameter memory
inline constexpr std::uint8_t kReadMemory = 0xCD;       // servo parameter memory

// Framing B (command requests)
inline constexpr std::uint8_t kResultSignal = 0x9A;     // STM32 cards, count 22
inline constexpr std::uint8_t kSetPulseWidth = 0xAB;    // tester card
inline constexpr std::uint8_t kSetSignalMode = 0xAC;    // tester card
inline constexpr std::uint8_t kStartSlowReturn = 0xAD;  // tester card
inline constexpr std::uint8_t kQuerySlowReturn = 0xAE;  // tester card
inline constexpr std::uint8_t kBootSwitch = 0xB1;       // count 0: the card goes to its boot loader

// Addresses
inline constexpr std::uint16_t kInitialiseAddress = 0x0100;
inline constexpr std::uint16_t kOrinParams = 0x55A7;    // the Orin's 22-byte parameter block
inline constexpr std::uint16_t kOrinFrame = 0x55A9;     // where the Orin's write frame goes
inline constexpr std::uint16_t kOrinIdentity = 0x55AA;  // the Orin's 13-byte identity block

}  // namespace servoprog::card
