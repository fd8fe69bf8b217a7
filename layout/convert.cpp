/*
 * Translates between a stored layout record and the state the window shows. Loading runs through
 * RecordToWindow, which rejects an unusable header, then turns each page's codes into rows of
 * kContentRows, its delay into text and the port into a choice. Saving runs the other way through
 * WindowToRecord, with the delays passed in as numbers. The two directions are not exact inverses:
 * unknown codes, leftover milliseconds and high port bits are lost on loading.
 */
#include "layout/convert.h"

namespace layout {

namespace {

constexpr uint32_t kMsPerSecond = 1000;
constexpr uint32_t kMaxShownSeconds = 999;  // what three digits hold

bool ValidRow(int row) { return row >= 0 && static_cast<std::size_t>(row) < kContentRows.size(); }

// Anything but 1 or 2 is stored as 0, whereas LineFromCodes reads any code but 1 on a scrolling
// row as right, so such a row saved with 0 loads back as right.
int32_t ScrollCodeOf(int32_t scroll) {
    if (scroll == kScrollLeft) return kScrollLeft;
    if (scroll == kScrollRight) return kScrollRight;
    return kScrollNone;
}

PageEntry EntryFromLines(const LineState& top, const LineState& bottom, uint32_t seconds) {
    // The product wraps in 32 bits: 4,294,967 seconds still fits, while 4,294,968 is stored as 704
    // ms.
    return PageEntry{ContentCodeOfRow(top.row), ScrollCodeOf(top.scroll), ContentCodeOfRow(bottom.row),
                     ScrollCodeOf(bottom.scroll), seconds * kMsPerSecond};
}

}  // namespace

bool operator==(const PageEntry& a, const PageEntry& b) {
    return a.topContent == b.topContent && a.topScroll == b.topScroll && a.bottomContent == b.bottomContent &&
           a.bottomScroll == b.bottomScroll && a.delayMs == b.delayMs;
}

bool operator==(const LayoutRecord& a, const LayoutRecord& b) {
    // Both page slots are compared whatever pageCount says, so one-page records must keep their
    // second entry zero to compare equal.
    return a.pageCount == b.pageCount && a.pages == b.pages && a.port == b.port;
}

int32_t ContentCodeOfRow(int row) { return ValidRow(row) ? kContentRows[row].code : kEmptyCode; }

// Code 13 gives index 9; an unknown code falls through to Empty Line, so saving that line again
// stores 0.
int RowIndexForCode(int32_t code) {
    for (std::size_t i = 0; i < kContentRows.size(); ++i)
        if (kContentRows[i].code == code) return static_cast<int>(i);
    return kEmptyRow;
}

bool IsScrollingRow(int row) { return ValidRow(row) && kContentRows[row].kind == RowKind::Scrolling; }

std::optional<int> RowIndexForStem(std::string_view stem) {
    for (std::size_t i = 0; i < kContentRows.size(); ++i)
        if (kContentRows[i].stem == stem) return static_cast<int>(i);
    return std::nullopt;
}

std::string ContentRadioName(int row, int column) {
    if (!ValidRow(row) || column < 1 || column > kLineCount) return {};
    return std::string(kContentRows[row].stem) + static_cast<char>('0' + column);
}

std::optional<RadioRef> ParseContentRadioName(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    const char digit = name.back();
    // The last character is the column and the rest must match a stem exactly: "SongButton3" gives
    // row 1, column 3, while "SongButton5" is refused.
    if (digit < '1' || digit > '0' + kLineCount) return std::nullopt;
    const auto row = RowIndexForStem(name.substr(0, name.size() - 1));
    if (!row) return std::nullopt;
    return RadioRef{*row, digit - '0'};
}

LineState LineFromCodes(int32_t content, int32_t scroll) {
    const int row = RowIndexForCode(content);
    if (!IsScrollingRow(row)) return LineState{row, kScrollNone};
    return LineState{row, scroll == kScrollLeft ? kScrollLeft : kScrollRight};
}

std::string DelayText(uint32_t delayMs) {
    const uint32_t seconds = delayMs / kMsPerSecond;
    return std::to_string(seconds > kMaxShownSeconds ? kMaxShownSeconds : seconds);
}

// Only the number is stored, so a custom port of 888 or 632 comes back as LPT1 or LPT2.
std::optional<PortChoice> PortChoiceForValue(uint32_t port) {
    if (port == kPortNone) return std::nullopt;
    if (port == kPortLpt1) return PortChoice{std::string(kPortTextLpt1), 0};
    if (port == kPortLpt2) return PortChoice{std::string(kPortTextLpt2), 0};
    // The port dialog holds 16 bits; higher bits of a stored value are dropped.
    return PortChoice{std::string(kPortTextOther), static_cast<uint16_t>(port & 0xFFFFu)};
}

uint32_t PortValueForChoice(std::string_view text, uint16_t customPort) {
    if (text == kPortTextLpt1) return kPortLpt1;
    if (text == kPortTextLpt2) return kPortLpt2;
    if (text == kPortTextOther) return customPort;
    return kPortNone;
}

std::optional<WindowLayout> RecordToWindow(uint32_t port, const RecordHeader& header) {
    // The caller must supply a block that really holds the entries read below, one or two, since
    // its size can't be checked here.
    if (header.pageCount <= 0 || header.pages == nullptr) return std::nullopt;
    const auto portChoice = PortChoiceForValue(port);
    if (!portChoice) return std::nullopt;

    WindowLayout window;
    window.bothPages = header.pageCount >= 2;
    const int pagesShown = window.bothPages ? 2 : 1;
    for (int page = 0; page < pagesShown; ++page) {
        const PageEntry& entry = header.pages[page];
        window.lines[page * 2] = LineFromCodes(entry.topContent, entry.topScroll);
        window.lines[page * 2 + 1] = LineFromCodes(entry.bottomContent, entry.bottomScroll);
        window.delayTexts[page] = DelayText(entry.delayMs);
    }
    window.portText = portChoice->text;
    window.customPort = portChoice->customPort;
    return window;
}

LayoutRecord WindowToRecord(const WindowLayout& window, uint32_t page1Seconds, uint32_t page2Seconds) {
    LayoutRecord record;
    record.pageCount = window.bothPages ? 2 : 1;
    record.pages[0] = EntryFromLines(window.lines[0], window.lines[1], page1Seconds);
    if (window.bothPages) record.pages[1] = EntryFromLines(window.lines[2], window.lines[3], page2Seconds);
    record.port = PortValueForChoice(window.portText, window.customPort);
    return record;
}

LayoutRecord DefaultRecord() {
    LayoutRecord record;
    record.pageCount = 2;
    // Play Status over Progress Bar; then Song Title scrolling left over Song Stats right.
    record.pages[0] = PageEntry{10, kScrollNone, 11, kScrollNone, 10000};
    record.pages[1] = PageEntry{16, kScrollLeft, 17, kScrollRight, 10000};
    record.port = kPortLpt1;
    return record;
}

WindowLayout DefaultWindowLayout() {
    LayoutRecord record = DefaultRecord();
    // The dereference relies on DefaultRecord having two pages and a non-zero port; record must
    // outlive the call because the header points into it.
    return *RecordToWindow(record.port, record.Header());
}

}  // namespace layout
