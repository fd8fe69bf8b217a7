// The layout record exchanged with the plugin library by address, and its codes.
// This header is the binary contract with gen_quil.dll: plain C++, no Windows headers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace layout {

struct PageEntry {
    int32_t topContent;
    int32_t topScroll;
    int32_t bottomContent;
    int32_t bottomScroll;
    uint32_t delayMs;
};

struct RecordHeader {
    int32_t pageCount;
    PageEntry* pages;  // the page block
};

constexpr std::size_t kPageBlockBytes = 40;
constexpr int kMaxPages = 2;

static_assert(sizeof(PageEntry) == 20, "page entry is five 32-bit fields");
static_assert(offsetof(PageEntry, topScroll) == 4 && offsetof(PageEntry, bottomContent) == 8 &&
                  offsetof(PageEntry, bottomScroll) == 12 && offsetof(PageEntry, delayMs) == 16,
              "page entry field offsets");
static_assert(sizeof(PageEntry) * kMaxPages == kPageBlockBytes, "page block holds two entries");
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(RecordHeader) == 8, "header is page count + 32-bit block address");
static_assert(offsetof(RecordHeader, pages) == 4, "block address follows the page count");
#endif

enum ScrollCode : int32_t { kScrollNone = 0, kScrollLeft = 1, kScrollRight = 2 };

// What a line shows, as the record stores it.
enum ContentCode : int32_t {
    kEmptyCode = 0,
    kPlayStatusCode = 10,
    kProgressBarCode = 11,
    kSystemTimeCode = 12,
    kWinampVersionCode = 13,
    kQuilVersionCode = 14,
    kWinampStatsCode = 15,
    kSongTitleCode = 16,
    kSongStatsCode = 17,
    kSongFilenameCode = 18,
    kCurrentUrlCode = 19,
    kEqInfoCode = 20,
};

enum class RowKind { Scrolling, Fixed };

struct ContentRow {
    std::string_view caption;
    std::string_view stem;  // radio of column N is stem + N
    int32_t code;
    RowKind kind;
};

// The twelve content rows in the window's order, top to bottom. Every other list of
// rows in the program derives from this one.
inline constexpr std::array<ContentRow, 12> kContentRows{{
    {"WinAMP Stats", "WampStatsButton", kWinampStatsCode, RowKind::Scrolling},
    {"Song Title", "SongButton", kSongTitleCode, RowKind::Scrolling},
    {"Song Stats", "StatsButton", kSongStatsCode, RowKind::Scrolling},
    {"Song Filename", "FilenameButton", kSongFilenameCode, RowKind::Scrolling},
    {"Current URL", "URLButton", kCurrentUrlCode, RowKind::Scrolling},
    {"EQ Info", "EQButton", kEqInfoCode, RowKind::Scrolling},
    {"Play Status", "PlayButton", kPlayStatusCode, RowKind::Fixed},
    {"Progress Bar", "ProgressButton", kProgressBarCode, RowKind::Fixed},
    {"System Time", "TimeButton", kSystemTimeCode, RowKind::Fixed},
    {"WinAMP Version", "WampVButton", kWinampVersionCode, RowKind::Fixed},
    {"QUIL Version", "QuilVButton", kQuilVersionCode, RowKind::Fixed},
    {"Empty Line", "EmptyButton", kEmptyCode, RowKind::Fixed},
}};

constexpr int kLineCount = 4;

constexpr uint32_t kPortLpt1 = 888;  // 0x378
constexpr uint32_t kPortLpt2 = 632;  // 0x278
constexpr uint32_t kPortNone = 0;

}  // namespace layout
