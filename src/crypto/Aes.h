#pragma once
// TXAes: AES at four levels for the rest of the program: single blocks, CBC over memory
// buffers, the sealed-file container, and bytes <-> hexadecimal text. The component holds no
// key: each operation takes the caller's key and builds a fresh schedule for that call alone.
//
// Sealed container (all numbers little-endian):
//   @0,  16 bytes: header block, enciphered alone: plain length L (signed 32-bit), then twelve 0x78
//   @16, 16 × ceil(L / 16) bytes: the content in CBC with an all-zero IV, last block zero padded
// The header is not part of the chain.

#include <cstdint>
#include <cstdio>
#include <vector>

namespace servoprog {

class UserPorts;

class TXAes {
  public:
    // Results of AESDecFile and AESDecBytes.
    enum DecResult {
        kDecOk = 1,          // the output holds exactly the L plain bytes
        kDecOpenFailed = 0,  // input or output could not be opened (files only)
        kDecBadHeader = -1,  // header check failed: wrong key or not a sealed file
        kDecBadSize = -2,    // input shorter than the declared length, or not a multiple of 16
        kDecTruncated = -3,  // the input ended in the middle of the body
    };

    // ports shows the error box of SetKeyLen; may be null where no box is wanted.
    explicit TXAes(UserPorts* ports = nullptr) : ports_(ports) {}

    // KeyLen: the key length in bytes (16, 24 or 32) used by every operation; 16 at start.
    int KeyLen() const { return keyLen_; }
    // Sets KeyLen to n if n is 16, 24 or 32; otherwise keeps it and shows the error box.
    void SetKeyLen(int n);

    // One block, no chaining. 1 done, 0 failed.
    int AESEncBlk(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* key);
    int AESDecBlk(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* key);

    // CBC over len bytes. False (out untouched) when len is 0 or not a multiple of 16.
    // in and out may be the same buffer; iv (16 bytes) is never modified.
    bool AESEncBuf(const std::uint8_t* in, unsigned len, std::uint8_t* out, const std::uint8_t* key,
                   const std::uint8_t* iv);
    bool AESDecBuf(const std::uint8_t* in, unsigned len, std::uint8_t* out, const std::uint8_t* key,
                   const std::uint8_t* iv);

    // Seals the file at inPath into outPath (created or truncated). False when a file cannot be
    // opened or the input is too large for the 32-bit length field. Paths are UTF-8.
    bool AESEncFile(const char* inPath, const char* outPath, const std::uint8_t* key);
    // Unseals inPath into outPath; a DecResult. On -1, -2 and -3 the output file stays in place,
    // empty or holding the blocks deciphered before the failure.
    int AESDecFile(const char* inPath, const char* outPath, const std::uint8_t* key);

    // The same container in memory. AESEncBytes gives exactly the bytes AESEncFile writes (an
    // empty vector only when plain is too large for the length field). AESDecBytes gives a
    // DecResult (never 0); plain holds what AESDecFile would have written.
    std::vector<std::uint8_t> AESEncBytes(const std::vector<std::uint8_t>& plain, const std::uint8_t* key);
    int AESDecBytes(const std::vector<std::uint8_t>& sealed, std::vector<std::uint8_t>& plain,
                    const std::uint8_t* key);

    // Size in bytes of an open file; its position is kept. -1 when it cannot be told or does not
    // fit an int.
    static int GetFileSize(std::FILE* file);

    // Writes 2 × count upper-case hex digits and a NUL into text (2 × count + 1 bytes). Returns text.
    static char* HexToStr(const std::uint8_t* data, char* text, int count);
    // Reads count bytes from textLen hex digits, right-aligned (missing leading digits are zeros).
    // False, out untouched, when the text is longer than 2 × count or holds a non-hex character.
    static bool StrToHex(const char* text, int textLen, std::uint8_t* out, int count);

  private:
    UserPorts* ports_;
    int keyLen_ = 16;
};

}  // namespace servoprog
