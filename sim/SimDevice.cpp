/*
 * Runs one simulated HID exchange per written report. write counts the exchange, picks any fault
 * that applies to that count, asks the subclass's answer for the reply, waits the latency and then
 * changes or drops the reply as the fault says before queueing it. read takes queued replies in
 * the order they were written. The name table maps fault kinds to the words used in the simulator
 * settings, in both directions.
 */
#include "sim/SimDevice.h"

#include "sim/SimController.h"

namespace servoprog::sim {

namespace {
struct KindName {
    Fault::Kind kind;
    const char* name;
};
// Both lookups below go through this one table, so a kind and its name are always added together.
constexpr KindName kKinds[] = {
    {Fault::Kind::NoReply, "noreply"},     {Fault::Kind::Refused, "refused"},
    {Fault::Kind::ErrorCode, "errorcode"}, {Fault::Kind::WrongByte, "wrongbyte"},
    {Fault::Kind::Unplug, "unplug"},
};
}  // namespace

bool parseFaultKind(const std::string& text, Fault::Kind& out) {
    for (const auto& k : kKinds)
        if (text == k.name) {
            out = k.kind;
            return true;
        }
    return false;
}

std::string faultKindName(Fault::Kind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.name;
    // Only a kind that is missing from kKinds yields "?".
    return "?";
}

Report makeAnswer(std::uint8_t ack, std::uint8_t error) {
    // Value-initialised, so every byte from 3 onward is zero.
    Report r{};
    r[0] = kReportId;
    r[1] = ack;
    r[2] = error;
    return r;
}

SimDevice::SimDevice(Clock& clock, std::uint16_t vendorId, std::uint16_t productId, std::string vendor,
                     std::string product)
    : clock_(clock),
      vendorId_(vendorId),
      productId_(productId),
      vendor_(std::move(vendor)),
      product_(std::move(product)) {}

bool SimDevice::write(const Report& report) {
    // The report is recorded in written_ and counted only for a device that is present and checked
    // out.
    if (!present_ || !checkedOut_) return false;
    written_.push_back(report);
    const int n = ++exchanges_;
    const Fault* fault = nullptr;
    // The loop does not stop at the first match, so when two faults apply to the same exchange the
    // later one in faults_ wins; with errorcode@2+ added after noreply@3, exchange 3 gets the
    // error code.
    for (const auto& f : faults_)
        if (n == f.atExchange || (f.repeat && n > f.atExchange)) fault = &f;
    // An Unplug fault has already counted the exchange and recorded the report; the device leaves
    // the bus and gives no answer.
    if (fault && fault->kind == Fault::Kind::Unplug) {
        if (controller_) controller_->unplug(*this);
        return false;
    }
    std::optional<Report> reply = answer(report);
    if (latencyMs_ > 0) clock_.sleepMs(latencyMs_);
    // When the protocol gives no answer, no fault is applied and nothing is queued.
    if (!reply) return true;
    if (fault) {
        switch (fault->kind) {
            case Fault::Kind::NoReply:
                // Nothing is queued, so the next read waits out its timeout and returns 0.
                return true;
            case Fault::Kind::Refused:
                (*reply)[1] = 0;
                break;
            case Fault::Kind::ErrorCode:
                (*reply)[2] = fault->value;
                break;
            case Fault::Kind::WrongByte:
                (*reply)[5] = static_cast<std::uint8_t>(~(*reply)[5]);
                break;
            case Fault::Kind::Unplug:
                break;
        }
    }
    pending_.push_back(*reply);
    return true;
}

int SimDevice::read(Report& report, int timeoutMs) {
    // -1 marks a device that is gone or no longer held, as opposed to 0 for "no answer yet".
    if (!present_ || !checkedOut_) return -1;
    if (pending_.empty()) {
        // An empty queue costs the whole timeout on the clock.
        if (timeoutMs > 0) clock_.sleepMs(timeoutMs);
        return 0;
    }
    report = pending_.front();
    pending_.pop_front();
    return 1;
}

}  // namespace servoprog::sim
