/*
 * Converts settings text to the scrambled file image and back: Encode writes line ends as
 * unscrambled CR LF, scrambles each other character and appends a two-byte trailer made from the
 * fold sum, while Decode accepts an image only when the fold sum over all its bytes is 255.
 */
#include "EcfTool.h"

#include "settings/EcfCodec.h"

namespace nelumo::ecftool {

std::vector<uint8_t> Encode(const std::string& plainText) {
    std::vector<uint8_t> image;
    for (size_t i = 0; i < plainText.size(); ++i) {
        char c = plainText[i];
        if (c == '\r')
            continue; // line ends are written as CR LF whatever the source used
        if (c == '\n') {
            image.push_back('\r');
            image.push_back('\n');
            continue;
        }
        image.push_back(ScrambleChar(static_cast<uint8_t>(c)));
    }
    uint8_t trailer[2];
    ChecksumTrailer(FoldSum(image.data(), image.size()), trailer);
    image.insert(image.end(), trailer, trailer + 2);
    return image;
}

bool Decode(const std::vector<uint8_t>& image, std::string& plainText) {
    if (image.size() < 2 || FoldSum(image.data(), image.size()) != 255)
        return false;
    plainText.clear();
    // Stops before the last two bytes, the trailer, so an image of exactly two bytes decodes to
    // empty text.
    for (size_t i = 0; i + 2 < image.size(); ++i) {
        if (image[i] == '\r' && image[i + 1] == '\n')
            continue;
        plainText.push_back(static_cast<char>(UnscrambleChar(image[i])));
    }
    return true;
}

} // namespace nelumo::ecftool
