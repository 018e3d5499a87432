#pragma once

#include <cstdint>
#include <string>

namespace nelumo::cli {

// The upgrade's progress as text for standard error: on a terminal one line redrawn in place
// ("\r[#####...............]  25%  1024 of 4096 bytes"), otherwise, for a log, a plain line
// at each tenth of the image ("sent 1024 of 4096 bytes"). It only makes the texts; the
// caller writes them.
class ProgressLine {
public:
    static constexpr int kBarWidth = 20;

    ProgressLine(uint64_t totalBytes, bool terminal);

    // The text to write now that sentBytes are sent; empty when there is nothing new to say:
    // on a terminal the bar is redrawn when its percentage changes, and a log gets a line
    // when a tenth is passed (one line for several passed at once).
    std::string Update(uint64_t sentBytes);

    // The text to write when the transfer has ended, whole or not: on a terminal the end of
    // the bar's line, so that what follows starts on a line of its own.
    std::string Finish();

private:
    std::string Bar(uint64_t sentBytes) const;
    int PercentOf(uint64_t sentBytes) const;

    uint64_t total_;
    bool terminal_;
    int shownPercent_ = -1; // the terminal's bar; -1 before the first one
    int shownTenths_ = 0;   // the log's tenths
};

} // namespace nelumo::cli
