#include "settings/EcfFile.h"

#include "files/FileIo.h"
#include "settings/EcfCodec.h"

#include <cstring>

namespace nelumo {

namespace {

std::string EcfPath(const std::string& cfgFolder) {
    return cfgFolder + "/" + kEcfFileName;
}

// Finds key in text from position from; returns the index just after the key, or -1.
long FindValue(const char* text, size_t n, size_t from, std::string_view key) {
    for (size_t i = from; i + key.size() <= n; ++i) {
        if (std::memcmp(text + i, key.data(), key.size()) == 0) {
            return static_cast<long>(i + key.size());
        }
    }
    return -1;
}

size_t At(long index) {
    return static_cast<size_t>(index);
}

} // namespace

int LoadSettings(const std::string& cfgFolder, EcfSettings& settings) {
    // One byte more than the limit tells an over-long file from one that fits.
    uint8_t image[kEcfLoadLimit + 1];
    const files::ReadResult read = files::ReadAtMost(EcfPath(cfgFolder), image, sizeof image);
    if (!read.opened || read.failed) {
        return -1;
    }
    return ParseEcfImage(image, read.count, settings);
}

bool AppendChecksum(std::vector<uint8_t>& image) {
    if (image.size() > kEcfSizeLimit) {
        return false;
    }
    uint8_t trailer[2];
    ChecksumTrailer(FoldSum(image.data(), image.size()), trailer);
    image.insert(image.end(), trailer, trailer + 2);
    return true;
}

EcfSaveResult SaveGroupInterval(const std::string& cfgFolder, std::string_view valueText,
                                char flagChar) {
    EcfSaveResult result;
    // Room for the longest interval text on top of a full-size file.
    char text[kEcfSizeLimit + 16] = {};
    const files::ReadResult read = files::ReadAtMost(EcfPath(cfgFolder), text, kEcfSizeLimit);
    if (!read.opened || read.failed) {
        result.error = EcfSaveError::OpenFailed;
        return result;
    }
    const size_t n = read.count;
    result.checksumWarning = FoldSum(reinterpret_cast<uint8_t*>(text), n) != 255;
    for (size_t i = 0; i < n; ++i) {
        text[i] = static_cast<char>(UnscrambleChar(static_cast<uint8_t>(text[i])));
    }

    const long onOff = FindValue(text, n, 0, "multicast_interface_on_off=");
    const long flag = onOff < 0 ? -1 : FindValue(text, n, At(onOff), "multicast_timer_flag=");
    const long width = flag < 0 ? -1 : FindValue(text, n, At(flag), "strlen_multi_timer=");
    const long timer = width < 0 ? -1 : FindValue(text, n, At(width), "multicast_timer=");
    if (timer < 0 || At(timer) >= n || valueText.size() > 9) {
        result.error = EcfSaveError::FormatError;
        return result;
    }

    // The line end after the old interval is kept; everything after it goes.
    const size_t valueStart = At(timer);
    const char oldWidth = text[At(width)];
    const size_t oldLength =
        (oldWidth >= '0' && oldWidth <= '9') ? static_cast<size_t>(oldWidth - '0') : 0;
    char lineEnd[2] = {'\r', '\n'};
    if (valueStart + oldLength + 2 <= n) {
        std::memcpy(lineEnd, text + valueStart + oldLength, 2);
    }
    text[At(flag)] = flagChar;
    text[At(width)] = static_cast<char>('0' + valueText.size());
    std::memcpy(text + valueStart, valueText.data(), valueText.size());
    std::memcpy(text + valueStart + valueText.size(), lineEnd, 2);
    const size_t newLength = valueStart + valueText.size() + 2;

    std::vector<uint8_t> image(newLength);
    for (size_t i = 0; i < newLength; ++i) {
        image[i] = ScrambleChar(static_cast<uint8_t>(text[i]));
    }
    // A file longer than the start-up reading takes would leave the program without its
    // settings at the next start: it is refused whole, like one over the checksum limit.
    if (!AppendChecksum(image) || image.size() > kEcfLoadLimit) {
        result.error = EcfSaveError::TooLarge;
        return result;
    }
    if (files::ReplaceFile(EcfPath(cfgFolder), image.data(), image.size()) !=
        files::ReplaceError::None) {
        result.error = EcfSaveError::CreateFailed;
    }
    return result;
}

std::vector<std::string> EcfSaveMessages(const EcfSaveResult& result) {
    std::vector<std::string> messages;
    if (result.checksumWarning) {
        messages.push_back("define.ecf checksum error");
    }
    switch (result.error) {
    case EcfSaveError::None:
        break;
    case EcfSaveError::OpenFailed:
        messages.push_back("open file fail");
        break;
    case EcfSaveError::FormatError:
        messages.push_back("define.ecf format error");
        break;
    case EcfSaveError::TooLarge:
        messages.push_back("file size too large");
        break;
    case EcfSaveError::CreateFailed:
        messages.push_back("ECF File created fail");
        break;
    }
    return messages;
}

} // namespace nelumo
