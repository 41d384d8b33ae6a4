#pragma once

#include "CharTables.h"

#include <array>
#include <cstdint>

namespace folha
{

// Positions are kept in whole units small enough for every printer step: horizontally
// 1/360 inch (10, 12, 15, 17.1 and 20 characters per inch), vertically 1/2160 inch
// (1/6, 1/8, n/60, n/72, n/180, n/216 and n/360 inch line steps).
inline constexpr int kHorizontalUnitsPerInch = 360;
inline constexpr int kVerticalUnitsPerInch = 2160;
// Far wider than any line printer's carriage: what lies beyond is cut off the line, so a
// file without line breaks cannot make a line, or the memory it takes, grow without end.
inline constexpr int kCarriageEnd = 40 * kHorizontalUnitsPerInch;

// Everything a page needs to know of what came before it, so that a page can be laid
// out from its own first byte.
struct PrinterState {
    enum class Pitch : std::uint8_t { Pica, Elite, Fifteen };

    Pitch pitch = Pitch::Pica;
    bool condensed = false;
    bool doubleWidth = false;     // ESC W, until cancelled
    bool doubleWidthLine = false; // SO / ESC SO, until DC4 or the line end
    bool bold = false;
    bool doubleStrike = false;
    bool italic = false;
    bool underline = false;

    // ESC t slot in use; -1 until a file selects one, meaning the file's own encoding.
    std::int8_t table = -1;
    // What each ESC t slot holds. Slot 0 (italic) and 2 (user-defined characters) cannot be
    // drawn as printed, so they fall back to the file's own encoding; the graphic slots hold
    // code page 850, the table Brazilian printers are set to.
    std::array<CodePage, 4> tableSlots{CodePage::FileOwn, CodePage::Cp850, CodePage::FileOwn,
                                       CodePage::Cp850};
    std::uint8_t national = 0; // ESC R

    int lineSpacing = kVerticalUnitsPerInch / 6;
    int formLength = 66 * (kVerticalUnitsPerInch / 6);
    int leftMargin = 0;   // horizontal units
    int definedUnit = 10; // ESC ( U, in 1/3600 inch

    CodePage currentTable() const { return table < 0 ? CodePage::FileOwn : tableSlots[table]; }
};

} // namespace folha
