/*
 * Builds the About window's link pointer from text art: each character sets a pixel in a one-bit
 * image and its mask, giving a black outline, white inside and transparent elsewhere, in a 32 x 32
 * cursor whose hot spot is the fingertip.
 */
#include "HandCursor.h"

#include <QBitmap>
#include <QPainter>

#include <array>
#include <string_view>

namespace
{

// The art is only 17 columns by 20 rows; the rest of the 32 x 32 area stays transparent.
constexpr int kSize = 32;
constexpr QPoint kHotSpot(5, 0);

// '#' black outline, '-' white inside, '.' transparent; rows below the art stay empty.
// clang-format off
constexpr std::array<std::string_view, 20> kArt{
    ".....##..........",
    "....#--#.........",
    "....#--#.........",
    "....#--#.........",
    "....#--#.........",
    "....#--###.......",
    "....#--#--###....",
    "....#--#--#--###.",
    "....#--#--#--#--#",
    "##..#--#--#--#--#",
    "#--##-----------#",
    "#---#-----------#",
    ".#--#-----------#",
    "..#-------------#",
    "...#------------#",
    "...#-----------#.",
    "....#----------#.",
    "....#---------#..",
    ".....#--------#..",
    ".....##########..",
};
// clang-format on

} // namespace

QCursor handCursor()
{
    // A bitmap's 1 bits are black and its mask's 1 bits opaque.
    QBitmap bitmap(kSize, kSize);
    QBitmap mask(kSize, kSize);
    // Both start all zero, so any pixel the art skips is transparent.
    bitmap.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        // The painters live in their own block so they end before the bitmaps are handed to the
        // cursor.
        QPainter black(&bitmap);
        QPainter opaque(&mask);
        black.setPen(Qt::color1);
        opaque.setPen(Qt::color1);
        for (int y = 0; y < int(kArt.size()); ++y) {
            for (int x = 0; x < int(kArt[y].size()); ++x) {
                const char c = kArt[y][x];
                if (c == '.')
                    continue;
                // A '-' is opaque but not black, so it shows white; a '#' is both, so it shows
                // black.
                opaque.drawPoint(x, y);
                if (c == '#')
                    black.drawPoint(x, y);
            }
        }
    }
    // Column 5, row 0 is the first '#' of the art's top row.
    return QCursor(bitmap, mask, kHotSpot.x(), kHotSpot.y());
}
