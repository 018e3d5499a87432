#include "ui/Pictures.h"

#include "ui/ControlIds.h"

#include <cstdlib>

namespace nelumo::ui {

namespace {

enum : int8_t {
    kTransparent = -1,
    kBlack = 0,
    kGreen = 2,
    kNavy = 4,
    kSilver = 7,
    kRed = 9,
    kYellow = 11,
    kBlue = 12,
    kWhite = 15,
};

Picture Filled(int width, int height, int8_t colour) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(size_t(width * height), colour);
    return p;
}

void Set(Picture& p, int x, int y, int8_t colour) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height)
        p.pixels[size_t(y * p.width + x)] = colour;
}

void FillRect(Picture& p, int x0, int y0, int x1, int y1, int8_t colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Set(p, x, y, colour);
}

// A disc with a black rim, centred in the picture, on the picture's background.
Picture Disc(int width, int height, int8_t colour) {
    Picture p = Filled(width, height, kSilver);
    const int diameter = (width < height ? width : height) - 4;
    const int inner = diameter - 3;              // a rim of a pixel and a half, without gaps
    const int cx2 = width - 1, cy2 = height - 1; // twice the centre
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Distances are doubled, so that the centre may fall between pixels.
            const int dx = 2 * x - cx2, dy = 2 * y - cy2;
            const int distance = dx * dx + dy * dy;
            if (distance <= inner * inner)
                Set(p, x, y, colour);
            else if (distance <= diameter * diameter)
                Set(p, x, y, kBlack);
        }
    return p;
}

Picture DownArrow() {
    Picture p = Filled(12, 16, kSilver);
    FillRect(p, 5, 2, 7, 9, kBlack);  // shaft
    for (int row = 0; row < 5; ++row) // head, narrowing downwards
        FillRect(p, 1 + row, 9 + row, 11 - row, 10 + row, kBlack);
    return p;
}

// Rings of 3/32 of the side, as drawn at 32 pixels: at 16 they are a pixel wide, and at
// every larger size the yellow centre keeps a quarter of the side.
Picture NestedSquares(int size) {
    Picture p = Filled(size, size, kBlack);
    const int8_t rings[] = {kWhite, kBlue, kGreen, kYellow};
    const int step = size * 3 / 32;
    for (int i = 0; i < 4; ++i) {
        int inset = (i + 1) * step;
        FillRect(p, inset, inset, size - inset, size - inset, rings[i]);
    }
    return p;
}

Picture ExclamationSquare(int size) {
    Picture p = Filled(size, size, kTransparent);
    FillRect(p, 1, 1, size - 1, size - 1, kYellow);
    const int mid = size / 2, stroke = size / 8 < 1 ? 1 : size / 8;
    FillRect(p, mid - stroke, size / 5, mid + stroke, size * 3 / 5, kRed);
    FillRect(p, mid - stroke, size * 7 / 10, mid + stroke, size * 7 / 10 + 2 * stroke, kRed);
    return p;
}

Picture CrossSquare(int size) {
    Picture p = Filled(size, size, kTransparent);
    FillRect(p, 1, 1, size - 1, size - 1, kRed);
    const int margin = size / 4, stroke = size / 16 < 1 ? 1 : size / 16;
    for (int i = margin; i < size - margin; ++i)
        for (int t = -stroke; t < stroke; ++t) {
            Set(p, i + t, i, kWhite);
            Set(p, size - 1 - i + t, i, kWhite);
        }
    return p;
}

} // namespace

const uint32_t kPalette16[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

Picture MakePicture(int resourceId, int size) {
    switch (resourceId) {
    case IDB_DOWN_ARROW:
        return DownArrow();
    case IDB_NO_TRAP:
        return Disc(16, 16, kGreen);
    case IDB_TRAP:
        return Disc(16, 21, kRed);
    case IDI_PROGRAM:
        return NestedSquares(size);
    case IDI_STATUS_WARNING:
        return ExclamationSquare(size);
    case IDI_STATUS_DOWN:
        return CrossSquare(size);
    default:
        return {};
    }
}

} // namespace nelumo::ui
