#pragma once
// The family codecs: a decoder fills the editor from a parameter block (first the ranges and
// visibility of the controls the family uses, then their values, each through the controls'
// own setters so that the editor rules run as the values arrive); an encoder patches only the
// fields the editor owns into a block as last read, leaving every other byte as it was.
//
// A block shorter than the family needs is refused (false) and nothing is touched.

#include <cstddef>
#include <cstdint>

#include "core/Types.h"

namespace servoprog {

class Editor;

inline constexpr std::size_t kPavoBlockSize = 95;       // read and written at address 0
inline constexpr std::size_t kRuneBlockSize = 95;       // read and written at address 0
inline constexpr std::size_t kQuillBlockSize = 43;      // read from the servo (files carry 95)
inline constexpr std::size_t kOrinBlockSize = 22;       // read at address 0x55A7
inline constexpr std::size_t kOrinWriteFrameSize = 23;  // written at address 0x55A9

bool DecodeRune(Editor& editor, const std::uint8_t* block, std::size_t size);
bool EncodeRune(const Editor& editor, std::uint8_t* block, std::size_t size);
bool DecodePavo(Editor& editor, const std::uint8_t* block, std::size_t size);
bool EncodePavo(const Editor& editor, std::uint8_t* block, std::size_t size);
bool DecodeQuill(Editor& editor, const std::uint8_t* block, std::size_t size);
bool EncodeQuill(const Editor& editor, std::uint8_t* block, std::size_t size);
bool DecodeOrin(Editor& editor, const std::uint8_t* block, std::size_t size);
// Also copies vgckNB's check state into ckNB (which has no further effect for Orin).
bool EncodeOrin(Editor& editor, std::uint8_t* block, std::size_t size);

// Turns an encoded Orin block (bytes 0..20) into the 23-byte write frame in place:
// 0xA9, block bytes 0..20, their sum modulo 256. Needs a buffer of at least 23 bytes.
bool BuildOrinWriteFrame(std::uint8_t* buffer, std::size_t size);

// The block size a family's decoder and encoder need (0 for None and Vexo, which have none).
std::size_t codecBlockSize(ServoFamily family);
// Runs the family's decoder or encoder; false for a family without a codec or a short block.
bool decodeForFamily(Editor& editor, ServoFamily family, const std::uint8_t* block, std::size_t size);
bool encodeForFamily(Editor& editor, ServoFamily family, std::uint8_t* block, std::size_t size);

}  // namespace servoprog
