#pragma once
// Byte helpers: 16-bit fields and bit tests, written once for every codec and protocol.

#include <cstdint>

namespace servoprog {

inline std::uint16_t readBe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline void writeBe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v & 0xFF);
}
inline std::uint16_t readLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void writeLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint8_t highByte(unsigned v) {
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
inline std::uint8_t lowByte(unsigned v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

// Bit 0 is the least significant bit (0x01), bit 7 the most significant (0x80).
inline bool testBit(std::uint8_t byte, int bit) {
    return (byte >> bit) & 1u;
}
inline void setBit(std::uint8_t& byte, int bit, bool on) {
    if (on)
        byte = static_cast<std::uint8_t>(byte | (1u << bit));
    else
        byte = static_cast<std::uint8_t>(byte & ~(1u << bit));
}
inline void flipBit(std::uint8_t& byte, int bit) {
    byte = static_cast<std::uint8_t>(byte ^ (1u << bit));
}

}  // namespace servoprog
