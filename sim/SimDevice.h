#pragma once
// A simulated USB HID device: answers each report written to it with at most one report, in
// the order written, as the real devices do. Latency and faults are injected here, so that
// every simulated device (the card, its boot loader) has them.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ports/Clock.h"
#include "ports/Hid.h"

namespace servoprog::sim {

// A fault injected into the answer of one exchange (counted from 1 per device, by reports
// written) or of every exchange from a given one on.
struct Fault {
    enum class Kind {
        NoReply,    // nothing comes back: the read times out
        Refused,    // acknowledgement byte 1 = 0
        ErrorCode,  // error byte 2 = `value`
        WrongByte,  // answer payload byte 0 (report byte 5) is inverted
        Unplug,     // the device leaves the bus instead of answering
    };
    Kind kind = Kind::NoReply;
    int atExchange = 1;      // first exchange it applies to
    bool repeat = false;     // also every later exchange
    std::uint8_t value = 5;  // the error code of ErrorCode
};

bool parseFaultKind(const std::string& text, Fault::Kind& out);
std::string faultKindName(Fault::Kind kind);

class SimController;

class SimDevice : public HidDevice {
  public:
    SimDevice(Clock& clock, std::uint16_t vendorId, std::uint16_t productId, std::string vendor,
              std::string product);

    std::uint16_t vendorId() const override { return vendorId_; }
    std::uint16_t productId() const override { return productId_; }
    std::string vendorString() const override { return vendor_; }
    std::string productString() const override { return product_; }
    bool write(const Report& report) override;
    int read(Report& report, int timeoutMs) override;

    void setProductString(std::string s) { product_ = std::move(s); }
    void setVendorString(std::string s) { vendor_ = std::move(s); }

    // Time each exchange takes on the bus (the answer is ready that long after the write).
    void setLatencyMs(double ms) { latencyMs_ = ms; }
    void addFault(const Fault& fault) { faults_.push_back(fault); }
    void clearFaults() { faults_.clear(); }

    // Every report written to the device, in order (tests check the wire with it).
    const std::vector<Report>& written() const { return written_; }
    void clearWritten() { written_.clear(); }
    int exchangeCount() const { return exchanges_; }

    bool present() const { return present_; }
    bool checkedOut() const { return checkedOut_; }

  protected:
    // The device's answer to one request, or nullopt for none. Subclasses implement the
    // protocol; `reply` starts as 0x04 followed by zeros.
    virtual std::optional<Report> answer(const Report& request) = 0;
    Clock& clock_;

  private:
    friend class SimController;
    std::uint16_t vendorId_, productId_;
    std::string vendor_, product_;
    double latencyMs_ = 0;
    std::vector<Fault> faults_;
    std::vector<Report> written_;
    std::deque<Report> pending_;
    int exchanges_ = 0;
    bool present_ = false;
    bool checkedOut_ = false;
    SimController* controller_ = nullptr;
};

// An answer report: 0x04, acknowledgement, error code, zeros, payload from byte 5.
Report makeAnswer(std::uint8_t ack = 1, std::uint8_t error = 0);

}  // namespace servoprog::sim
