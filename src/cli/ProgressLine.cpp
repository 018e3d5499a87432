/*
 * Turns a count of sent bytes into progress text. PercentOf clamps the count to the total and
 * scales it to 0–100, and Bar draws the terminal line from that percentage. Update decides whether
 * anything changed since the last text, with shownPercent_ and shownTenths_ carrying that memory
 * between calls. Finish closes the bar's line once one has been drawn.
 */
#include "cli/ProgressLine.h"

#include <algorithm>
#include <cstdint>

namespace nelumo::cli {

ProgressLine::ProgressLine(uint64_t totalBytes, bool terminal)
    : total_(totalBytes), terminal_(terminal) {}

int ProgressLine::PercentOf(uint64_t sentBytes) const {
    // An empty image counts as whole, which also keeps the division below from dividing by zero.
    if (total_ == 0) {
        return 100;
    }
    uint64_t sent = std::min(sentBytes, total_);
    uint64_t total = total_;
    // Halved until the product fits: a percentage needs no more precision.
    while (total > UINT64_MAX / 100) {
        sent /= 2;
        total /= 2;
    }
    return static_cast<int>(sent * 100 / total);
}

std::string ProgressLine::Bar(uint64_t sentBytes) const {
    const int percent = PercentOf(sentBytes);
    // Example: 25 percent fills 25 * 20 / 100 = 5 of the 20 cells.
    const int filled = percent * kBarWidth / 100;
    std::string text = "\r[";
    text.append(static_cast<size_t>(filled), '#');
    text.append(static_cast<size_t>(kBarWidth - filled), '.');
    std::string percentText = std::to_string(percent);
    // Padded to three characters so that 5, 50 and 100 line up; the percentage never exceeds 100,
    // so the padding is never negative.
    percentText.insert(0, 3 - percentText.size(), ' ');
    text += "]  " + percentText + "%  " + std::to_string(std::min(sentBytes, total_)) + " of " +
            std::to_string(total_) + " bytes";
    return text;
}

std::string ProgressLine::Update(uint64_t sentBytes) {
    const int percent = PercentOf(sentBytes);
    if (terminal_) {
        if (percent == shownPercent_) {
            return "";
        }
        shownPercent_ = percent;
        return Bar(sentBytes);
    }
    // Example: jumping from 12 to 57 percent goes from tenth 1 to tenth 5 and gives a single line.
    // Below 10 percent nothing is written, since shownTenths_ starts at 0.
    const int tenths = percent / 10;
    if (tenths <= shownTenths_) {
        return "";
    }
    shownTenths_ = tenths;
    return "sent " + std::to_string(std::min(sentBytes, total_)) + " of " + std::to_string(total_) +
           " bytes\n";
}

std::string ProgressLine::Finish() {
    if (terminal_ && shownPercent_ >= 0) {
        shownPercent_ = -1;
        return "\n";
    }
    return "";
}

} // namespace nelumo::cli
