// The TFTP transfer engine driven through every state by a script of events: timer ticks,
// datagrams from the switch and from other hosts, Start and Cancel, the pause before the end,
// failing sends and a firmware file that goes missing or changes. Whatever comes, nothing is sent
// after Cancel or on a closed socket, no block after the switch refused the image, every packet is
// the write request for the file or DATA whose bytes are its block's slice of the file, and no more
// bytes count as sent than the file holds.
//
// Input: three bytes of set-up, then one event per byte until the input ends.
//   set-up: the file's size (16 bits, modulo 3000), then one byte of flags:
//          bits 0-1  what opening the socket gives: 0 and 3 success, 1 no socket, 2 no bind
//          bits 2-7  not used
//   event: bits 0-3 what happens (bits 4-7 are not used)
//          0  a data-timer tick (while that timer runs)
//          1  a request-timer tick (while that timer runs)
//          2  a datagram from the switch: 16-bit length, bytes (at most 512)
//          3  the same from another host
//          4  the switch acknowledges the block sent last
//          5  the switch sends an ERROR: 16-bit code, one byte of text length, the text
//          6  Start   7  Cancel   8  the pause before finishing comes due
//          9  sends fail from now on, or work again
//          10 the file goes missing, is changed on disk, or comes back (in turn)
#include "FuzzInput.h"
#include "Require.h"

#include "firmware/FirmwareReader.h"
#include "firmware/TftpConstants.h"
#include "firmware/TftpEngine.h"
#include "firmware/TftpTransfer.h"
#include "firmware/TransferEvents.h"
#include "firmware/TransferSocket.h"
#include "firmware/TransferTimers.h"
#include "firmware/UpgradeContext.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

namespace {

using namespace nelumo;
using nelumo::fuzz::FuzzInput;
using nelumo::fuzz::Require;

constexpr uint32_t kSwitch = 0xC633641F;    // 198.51.100.31
constexpr uint32_t kOtherHost = 0xC6336420; // 198.51.100.32
constexpr char kFirmwarePath[] = "/home/operator/firmware/switch-2.10.hex";

// Timers that tick only when the script says so.
class ScriptTimers : public TransferTimers {
public:
    void Start(int id, int) override { running.insert(id); }
    void Stop(int id) override { running.erase(id); }
    void SingleShot(int, std::function<void()> step) override { shots.push_back(std::move(step)); }
    void StopAll() override {
        running.clear();
        shots.clear();
    }

    // Runs the one-shot steps due now; those they start wait for the next time.
    void RunShots() {
        std::vector<std::function<void()>> due;
        due.swap(shots);
        for (std::function<void()>& step : due) {
            step();
        }
    }

    std::set<int> running;
    std::vector<std::function<void()>> shots;
};

// The write request for kFirmwarePath, byte for byte: opcode 2, the path, a zero, "octet", a
// zero (the literal's own).
constexpr char kWriteRequest[] = "\0\2/home/operator/firmware/switch-2.10.hex\0octet";

// Whether a packet is the write request above, or DATA (opcode 3) of block b >= 1 carrying
// exactly the file's bytes from (b - 1) * 512 on, 512 of them or fewer at the file's end (none
// for a block that starts past it).
NELUMO_FUZZ_CHECK bool WriteRequestOrDataOf(const std::vector<uint8_t>& file, const uint8_t* bytes,
                                            size_t n) {
    if (n == sizeof kWriteRequest && std::memcmp(bytes, kWriteRequest, n) == 0) {
        return true;
    }
    if (n < 4 || bytes[0] != 0 || bytes[1] != 3) {
        return false;
    }
    const size_t block = size_t(bytes[2]) << 8 | bytes[3];
    if (block == 0) {
        return false;
    }
    const size_t from = std::min((block - 1) * 512, file.size());
    const size_t count = std::min<size_t>(512, file.size() - from);
    return n == 4 + count && std::equal(bytes + 4, bytes + n, file.begin() + long(from));
}

// The transfer socket: counts what the engine tries to send, fails where told, and checks
// that nothing goes out while it is closed and that every packet goes to the switch's TFTP
// port as the write request or as DATA holding its block's slice of the file. Packets are not
// kept: a script sends thousands.
class ScriptSocket : public TransferSocket {
public:
    explicit ScriptSocket(const std::vector<uint8_t>& file) : file_(file) {}

    OpenResult Open(uint16_t) override {
        open = openResult == OpenResult::Ok;
        return openResult;
    }
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* bytes, size_t n) override {
        Require(open, "nothing is sent on a closed socket");
        // The request timer keeps its schedule until the window ends the run; no block goes.
        Require(!refused ||
                    (n == sizeof kWriteRequest && std::memcmp(bytes, kWriteRequest, n) == 0),
                "no DATA is sent after the switch refused the image");
        Require(address == kSwitch && port == 69, "every packet goes to the switch's port 69");
        Require(WriteRequestOrDataOf(file_, bytes, n),
                "a packet is the write request for the file, or DATA with its block's slice");
        ++attempts;
        return !failSends;
    }
    // Datagrams come from the script, not from the socket.
    bool Receive(ReceivedDatagram&) override { return false; }
    int Handle() const override { return -1; }
    void Close() override { open = false; }

    OpenResult openResult = OpenResult::Ok;
    bool failSends = false;
    bool open = false;
    bool refused = false;
    size_t attempts = 0;

private:
    const std::vector<uint8_t>& file_;
};

// The firmware file in memory; it may go missing or be changed on disk.
class ScriptReader : public FirmwareReader {
public:
    enum class State { There, Missing, Changed };

    FirmwareRead Read(std::string_view, const files::FileIdentity&, uint32_t offset, uint8_t* out,
                      size_t n) override {
        if (state == State::Missing) {
            return {};
        }
        if (state == State::Changed) {
            return FirmwareRead{FirmwareRead::Status::Changed, 0, 0};
        }
        FirmwareRead read{FirmwareRead::Status::Read, uint32_t(file.size()), 0};
        if (offset < file.size()) {
            read.count = std::min(n, file.size() - offset);
            std::copy_n(file.begin() + offset, read.count, out);
        }
        return read;
    }

    std::vector<uint8_t> file;
    State state = State::There;
};

// What the Firmware Upgrade window hears; the refusal marks the socket, which must then stay
// quiet until the window ends the run.
class ScriptEvents : public TransferEvents {
public:
    explicit ScriptEvents(ScriptSocket& socket) : socket_(socket) {}

    void ShowProgress(const TransferProgress& progress) override {
        Require(progress.sent <= progress.total, "the progress never shows more than the file");
    }
    void SetUpgradeState(std::string_view) override {}
    void Tell(Notice notice) override { Require(!notice.text.empty(), "a notice has a text"); }
    void LogUpgradeEvent(std::string_view) override {}
    void SwitchRefused(std::string) override {
        Require(!socket_.refused, "a refusal is reported once per run");
        socket_.refused = true;
    }
    void Finished() override { ++resultChecks; }

    int resultChecks = 0;

private:
    ScriptSocket& socket_;
};

class Script {
public:
    Script(const uint8_t* data, size_t size) : input_(data, size) {
        const size_t fileSize = input_.Be16() % 3000;
        const uint8_t flags = input_.Byte();
        reader_.file.resize(fileSize);
        for (size_t i = 0; i < fileSize; ++i) {
            reader_.file[i] = uint8_t(i * 7 + i / 512 * 13 + 3);
        }
        switch (flags & 0x03) {
        case 1:
            socket_.openResult = TransferSocket::OpenResult::SocketFailed;
            break;
        case 2:
            socket_.openResult = TransferSocket::OpenResult::BindFailed;
            break;
        default:
            break;
        }
        context_.SetTargetAddress(kSwitch);
        context_.SetFirmwarePath(kFirmwarePath);
    }

    void Run() {
        while (!input_.Empty()) {
            Next();
        }
    }

private:
    void Receive(uint32_t from) {
        const std::vector<uint8_t> bytes = input_.Bytes(input_.Be16() % (kTransferReceiveSize + 1));
        engine_.OnTransferReadable(FuzzInput::DataOf(bytes), bytes.size(), from);
    }

    void ReceiveAck() {
        const uint16_t block = transfer_.nextBlock;
        const std::vector<uint8_t> ack = {0, uint8_t(kTftpOpAck), uint8_t(block >> 8),
                                          uint8_t(block)};
        engine_.OnTransferReadable(ack.data(), ack.size(), kSwitch);
    }

    void ReceiveError() {
        const uint16_t code = input_.Be16();
        std::vector<uint8_t> packet = {0, uint8_t(kTftpOpError), uint8_t(code >> 8), uint8_t(code)};
        const std::vector<uint8_t> text = input_.Bytes(input_.Byte());
        packet.insert(packet.end(), text.begin(), text.end());
        packet.push_back(0);
        engine_.OnTransferReadable(packet.data(), packet.size(), kSwitch);
    }

    void Cancel() {
        // After the last acknowledgement the switch has the whole image: the result check
        // runs once, also when the window is closed during the pause.
        const bool finishing = engine_.Finishing();
        const int resultChecksBefore = events_.resultChecks;
        Require(engine_.Cancel() == finishing,
                "Cancel tells the window to start the result check exactly during the pause");
        Require(events_.resultChecks == resultChecksBefore, "Cancel finishes nothing by itself");
        Require(!engine_.Running(), "nothing of the run is left after Cancel");
        socket_.refused = false;
        cancelled_ = true;
        attemptsAtCancel_ = socket_.attempts;
        resultChecksAtCancel_ = events_.resultChecks;
        Require(!socket_.open && !transfer_.socketOpen, "Cancel closes the socket");
        Require(timers_.running.empty(), "Cancel stops the timers");
    }

    void Next() {
        switch (input_.Byte() & 0x0F) {
        case 0:
            if (timers_.running.contains(kDataTimerId))
                engine_.OnTimer(kDataTimerId);
            break;
        case 1:
            if (timers_.running.contains(kRequestTimerId))
                engine_.OnTimer(kRequestTimerId);
            break;
        case 2:
            Receive(kSwitch);
            break;
        case 3:
            Receive(kOtherHost);
            break;
        case 4:
            ReceiveAck();
            break;
        case 5:
            ReceiveError();
            break;
        case 6:
            cancelled_ = false;
            socket_.refused = false;
            engine_.StartTransfer();
            break;
        case 7:
            Cancel();
            break;
        case 8:
            timers_.RunShots();
            break;
        case 9:
            socket_.failSends = !socket_.failSends;
            break;
        case 10:
            reader_.state =
                reader_.state == ScriptReader::State::There     ? ScriptReader::State::Missing
                : reader_.state == ScriptReader::State::Missing ? ScriptReader::State::Changed
                                                                : ScriptReader::State::There;
            break;
        default:
            break;
        }
        Check();
    }

    void Check() const {
        Require(!cancelled_ || socket_.attempts == attemptsAtCancel_,
                "nothing is sent after Cancel");
        Require(!cancelled_ || events_.resultChecks == resultChecksAtCancel_,
                "a cancelled transfer never finishes");
        Require(context_.BytesSent() <= reader_.file.size(),
                "bytesSent never above the file's size");
        Require(context_.BytesSent() <= transfer_.fileSize, "bytesSent never above fileSize");
        Require(transfer_.socketOpen == socket_.open,
                "the engine knows whether its socket is open");
    }

    FuzzInput input_;
    UpgradeContext context_;
    TftpTransfer transfer_;
    ScriptTimers timers_;
    ScriptReader reader_;
    ScriptSocket socket_{reader_.file};
    ScriptEvents events_{socket_};
    TftpEngine engine_{context_, transfer_, socket_, timers_, reader_, events_};
    bool cancelled_ = false;
    size_t attemptsAtCancel_ = 0;
    int resultChecksAtCancel_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script script(data, size);
    script.Run();
    return 0;
}
