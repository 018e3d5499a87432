// ecftool: reads and writes the scrambled settings file define.ecf.
//
//   ecftool encode PLAIN.txt OUT.ecf   scramble a plain-text settings file
//   ecftool decode IN.ecf              print the plain text of a settings file
//   ecftool verify IN.ecf              check the trailer and print the values read at start
#include "EcfTool.h"

#include "settings/EcfFile.h"
#include "settings/EcfSettings.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// Reads the whole file as raw bytes so CR bytes and the trailer survive; false when it cannot be
// opened or the read fails outright.
bool ReadFile(const char* path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Exit code 2 marks wrong usage, set apart from the 1 that every failed command returns.
int Usage() {
    std::cerr << "usage: ecftool encode PLAIN.txt OUT.ecf\n"
                 "       ecftool decode IN.ecf\n"
                 "       ecftool verify IN.ecf\n";
    return 2;
}

int Encode(const char* plainPath, const char* outPath) {
    std::string plain;
    if (!ReadFile(plainPath, plain)) {
        std::cerr << "ecftool: cannot read " << plainPath << "\n";
        return 1;
    }
    std::vector<uint8_t> image = nelumo::ecftool::Encode(plain);
    // Checked after encoding, since CR LF line ends and the trailer can make the image longer than
    // the text; an image over the load limit is not written at all.
    if (image.size() > nelumo::kEcfLoadLimit) {
        std::cerr << "ecftool: the encoded file has " << image.size()
                  << " bytes; the program reads at most " << nelumo::kEcfLoadLimit << "\n";
        return 1;
    }
    // Truncates any existing file; a failed open also shows up as the failed flush below.
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
    if (!out.flush()) {
        std::cerr << "ecftool: cannot write " << outPath << "\n";
        return 1;
    }
    return 0;
}

int Decode(const char* path) {
    std::string raw, plain;
    if (!ReadFile(path, raw)) {
        std::cerr << "ecftool: cannot read " << path << "\n";
        return 1;
    }
    // Nothing goes to standard output unless the checksum over the whole image holds.
    if (!nelumo::ecftool::Decode(std::vector<uint8_t>(raw.begin(), raw.end()), plain)) {
        std::cerr << "ecftool: " << path << ": checksum error\n";
        return 1;
    }
    std::cout << plain;
    return 0;
}

int Verify(const char* path) {
    std::string raw;
    if (!ReadFile(path, raw)) {
        std::cerr << "ecftool: cannot read " << path << "\n";
        return 1;
    }
    // Unlike decode, this goes through ParseEcfImage, which also applies the load limit; its
    // nonzero result does not say which check failed, so the message names both.
    nelumo::EcfSettings settings;
    if (nelumo::ParseEcfImage(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), settings) !=
        0) {
        std::cerr << "ecftool: " << path << ": checksum error or over " << nelumo::kEcfLoadLimit
                  << " bytes\n";
        return 1;
    }
    // headerTag prints as eight hex digits; the two multicast timer values are read through
    // load().
    std::printf("headerTag=%08x\nbasePort=%u\nagentPort=%u\ngroupAddress=%s\n"
                "multicast_interface_on_off=%d\nmulticast_timer_flag=%d\nmulticast_timer=%d\n",
                settings.headerTag, settings.basePort, settings.agentPort, settings.groupAddress,
                settings.multicast_interface_on_off, settings.multicast_timer_flag.load(),
                settings.multicast_timer.load());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Each command needs its exact argument count; anything else, including an unknown command,
    // prints usage.
    if (argc == 4 && std::string(argv[1]) == "encode")
        return Encode(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "decode")
        return Decode(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "verify")
        return Verify(argv[2]);
    return Usage();
}
