#pragma once

#include "net/Sockets.h"
#include "settings/EcfSettings.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace nelumo {

// Where the keeper's reports go: a raw IGMP socket in the program.
class IgmpSender {
public:
    virtual ~IgmpSender() = default;
    // false when the socket cannot be opened (without the raw-socket capability); every
    // send then fails, and nothing is reported.
    virtual bool Open() = 0;
    // One IP datagram of IGMP to the group (host order) out of one interface (by its index;
    // 0 leaves the choice to the routing table). The result is not looked at.
    virtual bool Send(const uint8_t* report, size_t n, uint32_t groupAddress,
                      int interfaceIndex) = 0;
    virtual void Close() = 0;
};

// The keeper's count, one pass a second. While the flag is 0 nothing is counted (and
// nothing reset); a new interval restarts the count; a report is due when the count reaches
// the interval, so the first one leaves one interval after the keeper is switched on or the
// interval changes. An interval of 0 never reaches its count.
class MembershipCount {
public:
    // The part of a pass before its second of sleep; false while the keeper is silent.
    bool BeginPass(int flag, int interval);
    // The part after the sleep of a counting pass: true when a report is due now.
    bool EndPass(int interval);

    int LastInterval() const { return lastInterval_; }
    uint32_t SecondCount() const { return secondCount_; }

private:
    int lastInterval_ = 0;
    uint32_t secondCount_ = 0;
};

// The IGMP membership keeper: a thread that sends a version 1 membership report for the
// group every multicast_timer seconds while multicast_timer_flag is on. It reads both
// settings afresh at every pass, so the Group Interval dialog steers it. A report goes out
// on every interface where the group is joined (those that can send to a group, read
// afresh for each report). While no report can come due (the flag off, no interval) it
// sleeps until SettingsChanged() instead of passing every second, so that a program that
// keeps no membership does not wake for it. Stop() (and the destructor) wake it and join it.
class MembershipKeeper {
public:
    MembershipKeeper(const EcfSettings& settings, IgmpSender& sender,
                     Sockets::InterfaceSource interfaces = {});
    ~MembershipKeeper();
    MembershipKeeper(const MembershipKeeper&) = delete;
    MembershipKeeper& operator=(const MembershipKeeper&) = delete;

    void Start();
    void Stop();
    // The flag or the interval may have changed: the next pass reads them at once.
    void SettingsChanged();

    static constexpr int kPassMs = 1000;

private:
    void Run();
    void Report(const uint8_t* report, size_t n, uint32_t group);
    // Sleeps one pass while a report can come due, otherwise until the settings change;
    // false when the keeper is stopping.
    bool Sleep(bool counting);

    const EcfSettings& settings_;
    IgmpSender& sender_;
    Sockets::InterfaceSource interfaces_;
    MembershipCount count_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool changed_ = false;
    std::thread thread_;
};

// The raw IGMP socket of the program (protocol 2). Opening needs the raw-socket capability.
class RawIgmpSender : public IgmpSender {
public:
    ~RawIgmpSender() override;
    bool Open() override;
    bool Send(const uint8_t* report, size_t n, uint32_t groupAddress, int interfaceIndex) override;
    void Close() override;

private:
    int fd_ = -1;
};

} // namespace nelumo
