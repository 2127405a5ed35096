// The sealed container of TXAes, written once over a byte source and sink so that the file and
// the in-memory forms cannot drift apart.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "core/Bytes.h"
#include "crypto/Aes.h"
#include "crypto/AesCore.h"

namespace servoprog {

namespace {

constexpr std::uint8_t kHeaderFill = 0x78;  // 'x', bytes 4-15 of the plain header

// Paths are UTF-8; Windows' fopen would read them in the ANSI code page.
std::FILE* openFile(const char* path, const char* mode) {
#ifdef _WIN32
    const std::filesystem::path p(reinterpret_cast<const char8_t*>(path));
    const std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(p.c_str(), wmode.c_str());
#else
    return std::fopen(path, mode);
#endif
}

struct FileSource {
    std::FILE* file;
    std::size_t read(std::uint8_t* buf, std::size_t n) { return std::fread(buf, 1, n, file); }
};

struct FileSink {
    std::FILE* file;
    bool ok = true;
    void write(const std::uint8_t* buf, std::size_t n) { ok = std::fwrite(buf, 1, n, file) == n && ok; }
};

struct BytesSource {
    const std::vector<std::uint8_t>& bytes;
    std::size_t pos = 0;
    std::size_t read(std::uint8_t* buf, std::size_t n) {
        n = std::min(n, bytes.size() - pos);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(pos), n, buf);
        pos += n;
        return n;
    }
};

struct BytesSink {
    std::vector<std::uint8_t>& bytes;
    void write(const std::uint8_t* buf, std::size_t n) { bytes.insert(bytes.end(), buf, buf + n); }
};

// Writes the container of `length` plain bytes read from src. ctx is an encryption schedule.
template <class Source, class Sink>
void seal(const aes_ctx& ctx, std::int32_t length, Source& src, Sink& sink) {
    std::uint8_t header[kAesBlockSize];
    const auto l = static_cast<std::uint32_t>(length);
    writeLe16(header, static_cast<std::uint16_t>(l & 0xFFFF));
    writeLe16(header + 2, static_cast<std::uint16_t>(l >> 16));
    std::memset(header + 4, kHeaderFill, kAesBlockSize - 4);
    aes_enc_blk(header, header, ctx);
    sink.write(header, kAesBlockSize);

    std::uint8_t chain[kAesBlockSize] = {};  // the body is chained to a zero IV, not to the header
    for (std::int64_t remaining = length; remaining > 0; remaining -= kAesBlockSize) {
        std::uint8_t block[kAesBlockSize] = {};  // zero padding of the last block
        src.read(block, static_cast<std::size_t>(std::min<std::int64_t>(remaining, kAesBlockSize)));
        for (int i = 0; i < kAesBlockSize; ++i) block[i] ^= chain[i];
        aes_enc_blk(block, chain, ctx);
        sink.write(chain, kAesBlockSize);
    }
}

// Reads a container of `size` bytes (header included) from src and writes the plain bytes to sink.
// ctx is a decryption schedule. Returns a TXAes::DecResult.
template <class Source, class Sink>
int unseal(const aes_ctx& ctx, std::int64_t size, Source& src, Sink& sink) {
    std::uint8_t header[kAesBlockSize] = {};
    // A file too short for a header is no sealed file.
    if (src.read(header, kAesBlockSize) < kAesBlockSize) return TXAes::kDecBadHeader;
    aes_dec_blk(header, header, ctx);
    if (header[4] != kHeaderFill || header[5] != kHeaderFill) return TXAes::kDecBadHeader;
    const auto length =
        static_cast<std::int32_t>(readLe16(header) | (std::uint32_t{readLe16(header + 2)} << 16));
    // A negative length is as impossible as one beyond the file.
    if (length < 0 || size < length || size % kAesBlockSize != 0) return TXAes::kDecBadSize;

    std::uint8_t chain[kAesBlockSize] = {};
    for (std::int64_t remaining = length; remaining > 0; remaining -= kAesBlockSize) {
        std::uint8_t cipher[kAesBlockSize];
        if (src.read(cipher, kAesBlockSize) < kAesBlockSize) return TXAes::kDecTruncated;
        std::uint8_t plain[kAesBlockSize];
        aes_dec_blk(cipher, plain, ctx);
        for (int i = 0; i < kAesBlockSize; ++i) plain[i] ^= chain[i];
        std::memcpy(chain, cipher, kAesBlockSize);
        sink.write(plain, static_cast<std::size_t>(std::min<std::int64_t>(remaining, kAesBlockSize)));
    }
    return TXAes::kDecOk;
}

}  // namespace

bool TXAes::AESEncFile(const char* inPath, const char* outPath, const std::uint8_t* key) {
    // Read-only access is enough to seal a file, so read-only files can be sealed too.
    std::FILE* in = openFile(inPath, "rb");
    if (in == nullptr) return false;
    const int length = GetFileSize(in);
    if (length < 0) {
        std::fclose(in);
        return false;
    }
    std::FILE* out = openFile(outPath, "w+b");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    aes_ctx ctx;
    aes_enc_key(key, keyLen_, ctx);
    FileSource src{in};
    FileSink sink{out};
    seal(ctx, length, src, sink);
    std::fclose(in);
    const bool closed = std::fclose(out) == 0;
    return sink.ok && closed;  // a full disk is a failure, not a sealed file
}

int TXAes::AESDecFile(const char* inPath, const char* outPath, const std::uint8_t* key) {
    std::FILE* in = openFile(inPath, "rb");
    if (in == nullptr) return kDecOpenFailed;
    std::FILE* out = openFile(outPath, "w+b");
    if (out == nullptr) {
        std::fclose(in);
        return kDecOpenFailed;
    }
    aes_ctx ctx;
    aes_dec_key(key, keyLen_, ctx);
    FileSource src{in};
    FileSink sink{out};
    const int result = unseal(ctx, GetFileSize(in), src, sink);
    std::fclose(in);
    const bool closed = std::fclose(out) == 0;
    // An output that could not be written is reported like one that could not be opened.
    return (sink.ok && closed) ? result : kDecOpenFailed;
}

std::vector<std::uint8_t> TXAes::AESEncBytes(const std::vector<std::uint8_t>& plain,
                                             const std::uint8_t* key) {
    std::vector<std::uint8_t> sealed;
    if (plain.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return sealed;
    sealed.reserve(kAesBlockSize + (plain.size() + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize);
    aes_ctx ctx;
    aes_enc_key(key, keyLen_, ctx);
    BytesSource src{plain};
    BytesSink sink{sealed};
    seal(ctx, static_cast<std::int32_t>(plain.size()), src, sink);
    return sealed;
}

int TXAes::AESDecBytes(const std::vector<std::uint8_t>& sealed, std::vector<std::uint8_t>& plain,
                       const std::uint8_t* key) {
    plain.clear();
    aes_ctx ctx;
    aes_dec_key(key, keyLen_, ctx);
    BytesSource src{sealed};
    BytesSink sink{plain};
    return unseal(ctx, static_cast<std::int64_t>(sealed.size()), src, sink);
}

}  // namespace servoprog
