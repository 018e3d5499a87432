#pragma once

#include "firmware/FirmwareReader.h"
#include "firmware/TransferEvents.h"
#include "firmware/TransferSocket.h"
#include "firmware/TransferTimers.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo::test {

// A clock in milliseconds that fires periodic timers and one-shot steps in time order as
// the test advances it. A step may advance it further (a message box that stays open while
// time passes); time never goes back.
class FakeTransferTimers : public TransferTimers {
public:
    void Start(int id, int periodMs) override {
        Stop(id);
        periodic_.push_back(Periodic{id, periodMs, now + periodMs, nextOrder_++});
    }
    void Stop(int id) override {
        std::erase_if(periodic_, [id](const Periodic& p) { return p.id == id; });
    }
    void SingleShot(int milliseconds, std::function<void()> step) override {
        shots_.push_back(Shot{now + milliseconds, nextOrder_++, std::move(step)});
    }
    void StopAll() override {
        periodic_.clear();
        shots_.clear();
    }

    bool Running(int id) const {
        return std::any_of(periodic_.begin(), periodic_.end(),
                           [id](const Periodic& p) { return p.id == id; });
    }
    bool AnythingRunning() const { return !periodic_.empty() || !shots_.empty(); }

    // Moves the clock to the given time, firing everything that falls due on the way.
    void AdvanceTo(int64_t until) {
        for (;;) {
            auto periodic = std::min_element(periodic_.begin(), periodic_.end(), Earlier);
            auto shot = std::min_element(shots_.begin(), shots_.end(), Earlier);
            const bool hasPeriodic = periodic != periodic_.end() && periodic->due <= until;
            const bool hasShot = shot != shots_.end() && shot->due <= until;
            if (!hasPeriodic && !hasShot)
                break;
            if (hasPeriodic && (!hasShot || Earlier(*periodic, *shot))) {
                now = std::max(now, periodic->due);
                const int id = periodic->id;
                periodic->due += periodic->period;
                periodic->order = nextOrder_++;
                if (onTick)
                    onTick(id);
            } else {
                now = std::max(now, shot->due);
                std::function<void()> step = std::move(shot->step);
                shots_.erase(shot);
                step();
            }
        }
        now = std::max(now, until);
    }
    void Advance(int64_t milliseconds) { AdvanceTo(now + milliseconds); }

    int64_t now = 0;
    std::function<void(int id)> onTick;

private:
    struct Periodic {
        int id;
        int period;
        int64_t due;
        uint64_t order;
    };
    struct Shot {
        int64_t due;
        uint64_t order;
        std::function<void()> step;
    };
    static constexpr auto Earlier = [](const auto& a, const auto& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    };

    std::vector<Periodic> periodic_;
    std::vector<Shot> shots_;
    uint64_t nextOrder_ = 0;
};

// Records every datagram sent, with the time it left; fails where told.
class FakeTransferSocket : public TransferSocket {
public:
    struct Sent {
        int64_t timeMs;
        uint32_t address;
        uint16_t port;
        std::vector<uint8_t> bytes;
    };

    explicit FakeTransferSocket(const int64_t& clock) : clock_(clock) {}

    OpenResult Open(uint16_t localPort) override {
        openedPorts.push_back(localPort);
        open = openResult == OpenResult::Ok;
        return openResult;
    }
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* bytes, size_t n) override {
        if (!open || failSends) {
            ++failedSends;
            return false;
        }
        sent.push_back(Sent{clock_, address, port, std::vector<uint8_t>(bytes, bytes + n)});
        return true;
    }
    // The engine's tests hand it datagrams themselves.
    bool Receive(ReceivedDatagram&) override { return false; }
    int Handle() const override { return -1; }
    void Close() override {
        open = false;
        ++closes;
    }

    OpenResult openResult = OpenResult::Ok;
    bool failSends = false;
    bool open = false;
    int closes = 0;
    int failedSends = 0;
    std::vector<uint16_t> openedPorts;
    std::vector<Sent> sent;

private:
    const int64_t& clock_;
};

// Files by path; a path that is not there does not open, and one listed in `changed` no
// longer names the file the upgrade started with.
class FakeFirmwareReader : public FirmwareReader {
public:
    FirmwareRead Read(std::string_view path, const files::FileIdentity& file, uint32_t offset,
                      uint8_t* out, size_t n) override {
        reads.push_back(offset);
        identities.push_back(file);
        holding = true;
        FirmwareRead result;
        if (changed.count(std::string(path)) != 0) {
            result.status = FirmwareRead::Status::Changed;
            return result;
        }
        const auto found = files.find(std::string(path));
        if (found == files.end())
            return result;
        const std::vector<uint8_t>& bytes = found->second;
        result.status = FirmwareRead::Status::Read;
        result.fileSize = reportedSize ? *reportedSize : uint32_t(bytes.size());
        if (offset < bytes.size()) {
            result.count = std::min(n, bytes.size() - offset);
            std::copy_n(bytes.begin() + offset, result.count, out);
        }
        return result;
    }

    void Release() override { holding = false; }

    std::map<std::string, std::vector<uint8_t>> files;
    std::set<std::string> changed;
    bool holding = false;                        // read since the last release
    const uint32_t* reportedSize = nullptr;      // a size to report instead of the real one
    std::vector<uint32_t> reads;                 // offsets asked for
    std::vector<files::FileIdentity> identities; // the file each read asked for
};

// The upgrade window: records what the engine shows, tells, logs and reports.
class FakeTransferEvents : public TransferEvents {
public:
    struct Box {
        std::string text;
        std::string caption;
        MessageIcon icon;
        int64_t timeMs;
    };

    explicit FakeTransferEvents(const int64_t& clock) : clock_(clock) {}

    void ShowProgress(const TransferProgress& progress) override {
        states.push_back(ProgressText(progress));
    }
    void SetUpgradeState(std::string_view text) override { states.emplace_back(text); }
    void Tell(Notice notice) override {
        boxes.push_back(Box{notice.text, notice.caption, notice.icon, clock_});
    }
    void LogUpgradeEvent(std::string_view text) override { logged.emplace_back(text); }
    void SwitchRefused(std::string text) override { refusals.push_back(std::move(text)); }
    void Finished() override {
        ++resultChecks;
        endResults.push_back(0);
    }

    // The Upgrade State box's text now.
    std::string State() const { return states.empty() ? std::string() : states.back(); }

    std::vector<std::string> states;
    std::vector<Box> boxes;
    std::vector<std::string> logged;
    std::vector<std::string> refusals;
    std::vector<int> endResults; // the window ended by the transfer, with its result
    int resultChecks = 0;

private:
    const int64_t& clock_;
};

} // namespace nelumo::test
