#pragma once
// The two boot-loader protocols, shared by the update flows and the simulated boot loaders so
// that both sides always agree on the codes.
//
// Servo boot loader, reached through the program card (framing B: @0 0x04, @1 command,
// @2 count, @3.. payload):
//   0x80 count 4   the entry code            reply @5..8 version text ("V1.3"), @9-10 identity
//   0x81 count 22  22 challenge bytes        reply @5..26: 22 bytes; mask = challenge XOR reply
//   0x82 count 22  one masked record         reply @5: 0x55 (erase) or the record's checksum
//   0x83 count 22  the leave code, then 19   reply @5: one byte nobody examines
// Program card in its boot loader (vendor 0x0472): @0 0x04, @1 command, @2-3 length (high
// first), @4-5 address (high first), @6.. data (0x11 only).

#include <array>
#include <cstdint>

namespace servoprog::boot {

// --- the servo's boot loader ---
inline constexpr std::uint8_t kEnter = 0x80;   // enter the boot loader, report the version
inline constexpr std::uint8_t kOpen = 0x81;    // open the update exchange (challenge)
inline constexpr std::uint8_t kRecord = 0x82;  // one masked erase or data record
inline constexpr std::uint8_t kLeave = 0x83;   // leave the boot loader

// The code that takes a servo into its boot loader, and the one that takes it out again.
inline constexpr std::array<std::uint8_t, 4> kEntryCode = {0x5B, 0xB0, 0x07, 0xE1};
inline constexpr std::array<std::uint8_t, 3> kLeaveCode = {0x1E, 0xAF, 0xE5};

inline constexpr int kRecordPayload = 22;         // bytes of every 0x81, 0x82, 0x83 payload
inline constexpr std::uint8_t kEraseOp = 0x0A;    // record byte 0 of an erase
inline constexpr std::uint8_t kDataOp = 0x3A;     // record byte 0 of a data record (':')
inline constexpr std::uint8_t kEraseDone = 0x55;  // the reply to an erase
inline constexpr int kMaxRecordData = 17;         // data bytes that fit a 22-byte payload

// --- the program card's boot loader ---
inline constexpr std::uint8_t kCardErase = 0x10;    // erase the 1024-byte page at the address
inline constexpr std::uint8_t kCardLoad = 0x11;     // load a piece of the block at the offset
inline constexpr std::uint8_t kCardProgram = 0x12;  // program the loaded block at the address
inline constexpr std::uint8_t kCardEnd = 0x15;      // end of update (no reply)
inline constexpr int kCardPage = 1024;              // page and block size
inline constexpr int kCardPiece = 58;               // data bytes of one 0x11 report

// Both boot loaders hold a 64 KiB flash image.
inline constexpr int kFlashSize = 65536;

}  // namespace servoprog::boot
