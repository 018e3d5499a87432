#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nelumo::ui {

// A 16-colour picture: one palette index per pixel, -1 where an icon is transparent.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<int8_t> pixels; // row by row

    int8_t At(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

// The standard 16-colour palette as 0xRRGGBB.
extern const uint32_t kPalette16[16];

// The picture of a bitmap or icon resource at the given size (icons come at 16 and 32);
// an empty picture for an unknown resource.
Picture MakePicture(int resourceId, int size = 16);

} // namespace nelumo::ui
