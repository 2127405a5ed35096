/*
 * Simulates the card's boot loader. answer() reads a length (@2-3) and an address (@4-5) from each
 * request, then erases a flash page, fills the load buffer piece by piece, programs the buffer
 * into flash, or ends the session through onEnd. Pieces must be loaded before the program command,
 * which empties the buffer again.
 */
#include "sim/SimCardBootLoader.h"

#include <algorithm>
#include <cstring>

#include "core/Bytes.h"
#include "firmware/BootProtocol.h"

namespace servoprog::sim {

SimCardBootLoader::SimCardBootLoader(Clock& clock, std::string vendor, std::string product)
    : SimDevice(clock, kBootVendorId, kCardProductId, std::move(vendor), std::move(product)),
      flash_(boot::kFlashSize, 0xFF) {
    load_.fill(0xFF);
}

std::optional<Report> SimCardBootLoader::answer(const Report& request) {
    const unsigned length = readBe16(&request[2]);
    const unsigned address = readBe16(&request[4]);
    switch (request[1]) {
        case boot::kCardErase: {
            ++erases_;
            // Rounds down to the start of the page, so any address inside a page erases the whole
            // page.
            const unsigned page = address / boot::kCardPage * boot::kCardPage;
            std::fill_n(flash_.begin() + page, boot::kCardPage, std::uint8_t{0xFF});
            return makeAnswer();
        }
        case boot::kCardLoad:
            // A piece is refused if it is empty, longer than kCardPiece, or would run past the
            // 1024-byte buffer.
            if (length == 0 || length > static_cast<unsigned>(boot::kCardPiece) ||
                address + length > load_.size())
                return makeAnswer(0, 0);
            ++pieces_;
            std::memcpy(&load_[address], &request[6], length);
            return makeAnswer();
        case boot::kCardProgram:
            if (length > load_.size()) return makeAnswer(0, 0);
            ++programs_;
            // AND only clears bits. The address wraps at 0xFFFF, which keeps every write inside
            // the 64 KiB image.
            for (unsigned i = 0; i < length; ++i) flash_[(address + i) & 0xFFFF] &= load_[i];
            // Resets the buffer so that bytes from this program step cannot leak into the next
            // one.
            load_.fill(0xFF);
            return makeAnswer();
        case boot::kCardEnd:
            ++ends_;
            if (onEnd) onEnd();
            return std::nullopt;
        default:
            return makeAnswer(0, 0);
    }
}

}  // namespace servoprog::sim
