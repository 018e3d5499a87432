#include "settings/EcfFile.h"

#include "settings/EcfCodec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nelumo {

namespace {

std::string EcfPath(const std::string& cfgFolder) {
    return cfgFolder + "/" + kEcfFileName;
}

// Reads at most capacity bytes of a file; returns the count, or -1 when it cannot be
// opened or read.
long ReadAtMost(const std::string& path, uint8_t* buffer, size_t capacity) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    size_t n = std::fread(buffer, 1, capacity, file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? -1 : static_cast<long>(n);
}

bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        ssize_t written = ::write(fd, bytes, n);
        if (written <= 0)
            return false;
        bytes += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

// Finds key in text from position from; returns the index just after the key.
long FindValue(const char* text, size_t n, size_t from, std::string_view key) {
    for (size_t i = from; i + key.size() <= n; ++i)
        if (std::memcmp(text + i, key.data(), key.size()) == 0)
            return static_cast<long>(i + key.size());
    return -1;
}

} // namespace

int LoadSettings(const std::string& cfgFolder, EcfSettings& settings, MessageBoxes& boxes) {
    uint8_t image[kEcfLoadLimit + 1];
    long n = ReadAtMost(EcfPath(cfgFolder), image, sizeof image);
    if (n < 0 || ParseEcfImage(image, static_cast<size_t>(n), settings) != 0) {
        boxes.Show("Define.ecf checksum error.", "file error", MessageIcon::Error);
        return -1;
    }
    return 0;
}

bool AppendChecksum(const std::string& path, MessageBoxes& boxes) {
    uint8_t image[kEcfSizeLimit + 1];
    long n = ReadAtMost(path, image, sizeof image);
    if (n < 0) {
        boxes.ShowApplication("open file fail");
        return false;
    }
    if (static_cast<size_t>(n) > kEcfSizeLimit) {
        boxes.ShowApplication("file size too large");
        return false;
    }
    uint8_t trailer[2];
    ChecksumTrailer(FoldSum(image, static_cast<size_t>(n)), trailer);
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0)
        return false;
    bool written = WriteAll(fd, trailer, sizeof trailer);
    return ::close(fd) == 0 && written;
}

bool SaveGroupInterval(const std::string& cfgFolder, std::string_view valueText, char flagChar,
                       MessageBoxes& boxes) {
    const std::string path = EcfPath(cfgFolder);
    // Room for the longest interval text on top of a full-size file; anything longer
    // than the size limit is refused before writing.
    char text[kEcfSizeLimit + 16] = {};
    long read = ReadAtMost(path, reinterpret_cast<uint8_t*>(text), kEcfSizeLimit);
    if (read < 0) {
        boxes.ShowApplication("open file fail");
        return false;
    }
    const size_t n = static_cast<size_t>(read);
    if (FoldSum(reinterpret_cast<uint8_t*>(text), n) != 255)
        boxes.ShowApplication("define.ecf checksum error");
    for (size_t i = 0; i < n; ++i)
        text[i] = static_cast<char>(UnscrambleChar(static_cast<uint8_t>(text[i])));

    long onOff = FindValue(text, n, 0, "multicast_interface_on_off=");
    long flag =
        onOff < 0 ? -1 : FindValue(text, n, static_cast<size_t>(onOff), "multicast_timer_flag=");
    long width =
        flag < 0 ? -1 : FindValue(text, n, static_cast<size_t>(flag), "strlen_multi_timer=");
    long timer =
        width < 0 ? -1 : FindValue(text, n, static_cast<size_t>(width), "multicast_timer=");
    if (timer < 0 || static_cast<size_t>(timer) >= n || valueText.size() > 9) {
        boxes.ShowApplication("define.ecf format error");
        return false;
    }

    // The line end after the old interval is kept.
    const size_t valueStart = static_cast<size_t>(timer);
    const char oldWidth = text[width];
    const size_t oldLength = (oldWidth >= '0' && oldWidth <= '9') ? size_t(oldWidth - '0') : 0;
    char lineEnd[2] = {'\r', '\n'};
    if (valueStart + oldLength + 2 <= n)
        std::memcpy(lineEnd, text + valueStart + oldLength, 2);

    text[flag] = flagChar;
    text[width] = static_cast<char>('0' + valueText.size());
    std::memcpy(text + valueStart, valueText.data(), valueText.size());
    std::memcpy(text + valueStart + valueText.size(), lineEnd, 2);
    const size_t newLength = valueStart + valueText.size() + 2;
    if (newLength > kEcfSizeLimit) {
        boxes.ShowApplication("file size too large");
        return false;
    }
    for (size_t i = 0; i < newLength; ++i)
        text[i] = static_cast<char>(ScrambleChar(static_cast<uint8_t>(text[i])));

    // Write the new file beside the old one and rename it over, so that the old file
    // stays whole until the new one is complete with its trailer.
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        boxes.ShowApplication("ECF File created fail");
        return false;
    }
    ::fchmod(fd, 0644);
    bool written = WriteAll(fd, reinterpret_cast<uint8_t*>(text), newLength);
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(temporary.c_str());
        boxes.ShowApplication("ECF File created fail");
        return false;
    }
    if (!AppendChecksum(temporary, boxes)) {
        ::unlink(temporary.c_str());
        return false;
    }
    fd = ::open(temporary.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        boxes.ShowApplication("ECF File created fail");
        return false;
    }
    return true;
}

} // namespace nelumo
