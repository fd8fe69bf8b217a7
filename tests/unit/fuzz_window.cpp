// A seeded random driver through the configuration window as the program runs it: a random
// stored value goes through the library's parser into the window's load, random user
// actions follow (clicks, keys in the delay fields, a port address typed into the dialog),
// then the window's save, the store again, and a second window that loads it back. What it
// checks is written from the tables of codes, not from the conversion code.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "forms/CustomPortDlg.h"
#include "forms/Winampform.h"
#include "layout/store_codec.h"
#include "tests/unit/fakes.h"

namespace {

using testing_support::FakePlatform;
using testing_support::ScriptedHost;

// The window's rows with their stored codes; the first six scroll.
struct Row {
    // The control's name without its column digit: "SongButton" and "3" make the radio button in
    // column 3.
    const char* stem;
    int32_t code;
};
// Act draws an index below 12 from this table, so a row added here needs that number raised as
// well.
constexpr Row kRows[] = {{"WampStatsButton", 15}, {"SongButton", 16},     {"StatsButton", 17}, {"FilenameButton", 18},
                         {"URLButton", 19},       {"EQButton", 20},       {"PlayButton", 10},  {"ProgressButton", 11},
                         {"TimeButton", 12},      {"WampVButton", 13},    {"QuilVButton", 14}, {"EmptyButton", 0}};
bool Scrolls(int32_t code) { return code >= 15 && code <= 20; }

// Global so that Fail can print it from helpers that know nothing of the case. RunCase clears it,
// and the actions append to it before or after they run.
std::string g_trail;  // what this case did, for the failure report
// Set by main before each case. With the printed seed it is enough to find the case again.
unsigned long long g_case = 0;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_window: case %llu: %s\n  steps: %s\n", g_case, what.c_str(), g_trail.c_str());
    std::abort();
}
// The message is built only when the condition fails, so long texts cost nothing on the passing
// path. The do/while makes the macro one statement, which the unbraced if/else chains below depend
// on.
#define ENSURE(cond, what)          \
    do {                            \
        if (!(cond)) Fail(what);    \
    } while (0)

// The plugin library's store as bytes, through its own encoder and parser.
class ByteStore : public FakePlatform {
public:
    // Empty means nothing was ever stored, which is different from a stored value of zero bytes.
    std::optional<std::vector<uint8_t>> value;
    // When false, a save is still recorded in saves but the bytes stay as they were, like a key
    // that cannot be written.
    bool writable = true;

    // Replaces the base version altogether: load and keepsSaves play no part, and the answer comes
    // from the bytes alone.
    uint32_t LoadRegistry(layout::RecordHeader& header) override {
        ++loadCalls;
        // Cleared first, so the early returns leave no page count or block behind.
        header = layout::RecordHeader{0, nullptr};
        if (!value) return 0;
        int32_t pageCount = 0;
        layout::PageEntry pages[2];
        const uint32_t port = quil_store::Decode(value->data(), value->size(), pageCount, pages);
        // Port 0 is how Decode's refusal shows, and it is passed on as "nothing stored" before a
        // block is allocated.
        if (port == 0) return 0;
        auto* block = static_cast<layout::PageEntry*>(std::calloc(1, layout::kPageBlockBytes));
        // Listed as outstanding so that FreeBlock recognises the block; RunCase checks that the
        // list is empty again after each load.
        outstanding.push_back(block);
        block[0] = pages[0];
        block[1] = pages[1];
        header = layout::RecordHeader{pageCount, block};
        return port;
    }
    void SaveRegistry(layout::RecordHeader& header, uint32_t port) override {
        // The base records the call, and CheckSave counts those records to see that the library
        // was called exactly once.
        FakePlatform::SaveRegistry(header, port);
        uint8_t bytes[quil_store::kValueBytes];
        // When Encode refuses, the earlier value stays, just as it does when the store is
        // read-only.
        if (writable && quil_store::Encode(header.pageCount, header.pages, port, bytes))
            value = std::vector<uint8_t>(bytes, bytes + sizeof bytes);
    }
};

class Rand {
public:
    explicit Rand(uint64_t seed) : g_(seed) {}
    // Gives 0 to n - 1; n must not be 0.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(g_() % n); }
    bool OneIn(uint32_t n) { return Below(n) == 0; }
    uint32_t Raw() { return static_cast<uint32_t>(g_()); }
    // One time in four a raw number, otherwise an edge, which one time in three is moved by -2 to
    // 2. The arithmetic is unsigned and wraps, so 0 can become 0xFFFFFFFE, or -2 in a signed
    // field.
    uint32_t Pick(std::initializer_list<uint32_t> edges) {
        if (OneIn(4)) return Raw();
        return edges.begin()[Below(static_cast<uint32_t>(edges.size()))] + (OneIn(3) ? Below(5) - 2 : 0);
    }
    // Gives 0 to maxLen characters. One that stands twice in the alphabet comes up twice as often.
    std::string Chars(const char* alphabet, uint32_t maxLen) {
        std::string s(Below(maxLen + 1), ' ');
        const auto n = static_cast<uint32_t>(std::strlen(alphabet));
        for (auto& c : s) c = alphabet[Below(n)];
        return s;
    }

private:
    std::mt19937_64 g_;
};

// ---- What the window shows, read from the controls by name

struct Line {
    int checked = 0;  // how many content radios are checked
    // The code of the checked row, or -1 when none is checked. Read it together with checked,
    // since 0 is a real row (EmptyButton).
    int32_t code = -1;
    int scroll = 0;  // 0 none, 1 left, 2 right, 3 both
    bool pairEnabled = false, rowsEnabled = false;
};
struct View {
    // Page 1 top and bottom, then page 2 top and bottom: index c belongs to page c / 2 and is the
    // bottom line when c is odd.
    Line lines[4];
    bool both = false;
    std::string delay1, delay2, port;
    uint16_t custom = 0;
};

// Copies everything out of the controls, so a View taken before a click still tells what the
// window showed then.
View Read(const forms::Tfvarlo& w) {
    View v;
    for (int c = 1; c <= 4; ++c) {
        Line& l = v.lines[c - 1];
        const std::string n = std::to_string(c);
        for (const Row& r : kRows) {
            const auto& radio = w.Get<ui::RadioButton>(r.stem + n);
            // Goes through the whole table without stopping at the first hit, so that two checked
            // rows in one column are noticed.
            if (radio.Checked()) ++l.checked, l.code = r.code;
            l.rowsEnabled = radio.Enabled();
        }
        const auto& left = w.Get<ui::RadioButton>("LeftButton" + n);
        const auto& right = w.Get<ui::RadioButton>("RightButton" + n);
        l.scroll = (left.Checked() ? 1 : 0) | (right.Checked() ? 2 : 0);
        l.pairEnabled = left.Enabled();
        // Checked here because the View keeps the state of the left button only.
        ENSURE(left.Enabled() == right.Enabled(), "column " + n + ": scroll pair half enabled");
    }
    v.both = w.DisplayBothCheckBox.Checked();
    v.delay1 = w.Page1Delay.Text();
    v.delay2 = w.Page2Delay.Text();
    v.port = w.ComboBox1.Text();
    v.custom = w.CustomPortAddress();
    return v;
}

std::string Trim(const std::string& s) {
    // Strips bytes up to 32, so control characters go as well as blanks. The casts to unsigned
    // keep a byte like 0xE9 from counting as negative and being stripped. A text of blanks alone
    // becomes empty.
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= 32) ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32) --b;
    return s.substr(a, b - a);
}

// Rules that hold in every state the window can reach.
void CheckInvariants(const View& v) {
    for (int c = 0; c < 4; ++c) {
        const Line& l = v.lines[c];
        const std::string n = std::to_string(c + 1);
        // None checked is allowed, since the lines of a hidden page 2 are cleared. The two rules
        // on scrolling below then say nothing about that column.
        ENSURE(l.checked <= 1, "column " + n + ": several content rows checked");
        ENSURE(l.scroll != 3, "column " + n + ": both scroll radios checked");
        if (l.checked == 1 && Scrolls(l.code))
            ENSURE(l.pairEnabled && (l.scroll == 1 || l.scroll == 2), "column " + n + ": scrolling row without a direction");
        if (l.checked == 1 && !Scrolls(l.code))
            ENSURE(!l.pairEnabled && l.scroll == 0, "column " + n + ": fixed row with a live scroll pair");
        // Columns 3 and 4 are page 2, and their rows must be enabled exactly while the window
        // shows both pages.
        if (c >= 2) ENSURE(l.rowsEnabled == v.both, "column " + n + ": rows enabled against the page 2 switch");
    }
    for (const std::string* d : {&v.delay1, &v.delay2}) {
        // Unused places are held as blanks, so the text keeps its length of three and readers have
        // to trim it.
        ENSURE(d->size() == 3, "delay field not three places");
        for (char ch : *d) ENSURE(ch == ' ' || (ch >= '0' && ch <= '9'), "delay field holds '" + *d + "'");
    }
}

// ---- Load: a random stored value, and what the window must show for it

struct Stored {
    // valid decides what CheckLoaded expects: the stored layout when true, the default layout when
    // false.
    bool present = false, valid = false;
    int32_t pageCount = 0;
    layout::PageEntry pages[2]{};
    uint32_t port = 0;
};

Stored RandomValue(Rand& r, ByteStore& store) {
    Stored s;
    if (r.OneIn(10)) return s;  // nothing stored
    s.present = true;
    // Mostly 1 or 2. The odd draw can also land there, as 3 moved by -1 gives 2, so what can be
    // encoded is decided from the result below.
    s.pageCount = static_cast<int32_t>(r.OneIn(8) ? r.Pick({0, 3, 0xFFFFFFFFu}) : 1 + r.Below(2));
    for (auto& e : s.pages) {
        const auto code = [&] { return static_cast<int32_t>(r.Pick({0, 1, 9, 10, 12, 14, 15, 17, 20, 21, 0x80000000u})); };
        const auto scroll = [&] { return static_cast<int32_t>(r.Pick({0, 1, 2, 3, 0xFFFFFFFFu})); };
        e = {code(), scroll(), code(), scroll(), r.Pick({0, 999, 1000, 1500, 10000, 998999, 999000, 999999, 1000000})};
    }
    s.port = r.Pick({0, 888, 632, 0x2F8, 0x10000, 0x10378, 0x10278, 0xFFFF});
    // Written as the library writes it, or one byte of it spoiled.
    uint8_t bytes[quil_store::kValueBytes] = {};
    const bool encodable = s.pageCount == 1 || s.pageCount == 2;
    if (encodable) quil_store::Encode(s.pageCount, s.pages, s.port, bytes);
    std::vector<uint8_t> value(bytes, bytes + sizeof bytes);
    bool spoiled = !encodable;
    if (r.OneIn(6)) {
        // The mask is 1 to 255 and never 0, so the byte really changes. The parser must then
        // refuse the value whichever byte it was.
        value[r.Below(static_cast<uint32_t>(value.size()))] ^= static_cast<uint8_t>(1 + r.Below(255));
        spoiled = true;
    }
    if (r.OneIn(20)) {
        // Cuts the value short or pads it with zeros to 0 to 79 bytes. Drawing the right length by
        // chance spoils nothing, but a byte changed above still counts.
        value.resize(r.Below(80));
        spoiled = value.size() != quil_store::kValueBytes || spoiled;
    }
    store.value = value;
    // Port 0 means "nothing stored" to the loader, so even a well-formed value with it must bring
    // up the default layout.
    s.valid = !spoiled && s.port != 0;
    // With one page the second entry must not show, so what was drawn for it is dropped from the
    // expected values.
    if (s.pageCount == 1) s.pages[1] = {};
    return s;
}

void CheckLoaded(const View& v, const Stored& s) {
    if (!s.valid) {
        // The default layout.
        const int32_t codes[4] = {10, 11, 16, 17};
        const int scrolls[4] = {0, 0, 1, 2};
        // PlayButton and ProgressButton on page 1, without scrolling; SongButton to the left and
        // StatsButton to the right on page 2.
        for (int c = 0; c < 4; ++c)
            ENSURE(v.lines[c].checked == 1 && v.lines[c].code == codes[c] && v.lines[c].scroll == scrolls[c],
                   "default layout, line " + std::to_string(c + 1));
        ENSURE(v.both && Trim(v.delay1) == "10" && Trim(v.delay2) == "10" && v.port == "LPT1" && v.custom == 0,
               "default layout: page switch, delays or port");
        return;
    }
    const bool both = s.pageCount >= 2;
    ENSURE(v.both == both, "page switch against the page count");
    for (int c = 0; c < 4; ++c) {
        const Line& l = v.lines[c];
        const std::string n = std::to_string(c + 1);
        if (c >= 2 && !both) {
            ENSURE(l.checked == 0 && l.scroll == 0, "line " + n + " of a hidden page 2 not cleared");
            continue;
        }
        const layout::PageEntry& e = s.pages[c / 2];
        const int32_t stored = c % 2 ? e.bottomContent : e.topContent;
        const int32_t storedScroll = c % 2 ? e.bottomScroll : e.topScroll;
        // A code outside the table shows as 0, the EmptyButton row: a stored 21 or 9 must check
        // that one.
        const int32_t want = stored >= 10 && stored <= 20 ? stored : 0;
        ENSURE(l.checked == 1 && l.code == want, "line " + n + " shows code " + std::to_string(l.code) + " for stored " +
                                                     std::to_string(stored));
        // On a scrolling row only a stored 1 means left; 0, 2, 3 and -1 all show as right. A fixed
        // row shows no direction whatever was stored.
        const int wantScroll = Scrolls(want) ? (storedScroll == 1 ? 1 : 2) : 0;
        ENSURE(l.scroll == wantScroll, "line " + n + " scroll " + std::to_string(l.scroll) + " for stored " +
                                           std::to_string(storedScroll));
    }
    // Whole seconds, rounded down: 1500 ms must show as 1. From 1000 seconds on the number has no
    // room in three places, and its text is not compared here.
    const auto seconds = [](uint32_t ms) { return ms / 1000; };
    if (seconds(s.pages[0].delayMs) <= 999)
        ENSURE(Trim(v.delay1) == std::to_string(seconds(s.pages[0].delayMs)), "page 1 delay shows '" + v.delay1 + "'");
    if (!both) ENSURE(Trim(v.delay2) == "0", "hidden page 2 delay not 0");
    else if (seconds(s.pages[1].delayMs) <= 999)
        ENSURE(Trim(v.delay2) == std::to_string(seconds(s.pages[1].delayMs)), "page 2 delay shows '" + v.delay2 + "'");
    // Compares all 32 bits. A stored 0x10378 is therefore not LPT1 but "Other" with address 0x378,
    // and 0x10000 is "Other" with address 0, which a later save must refuse.
    if (s.port == 888) ENSURE(v.port == "LPT1" && v.custom == 0, "888 not shown as LPT1");
    else if (s.port == 632) ENSURE(v.port == "LPT2" && v.custom == 0, "632 not shown as LPT2");
    else ENSURE(v.port == "Other" && v.custom == (s.port & 0xFFFF), "port " + std::to_string(s.port) + " not Other");
}

// ---- Random user actions

// A key or a paste into a masked field over a random selection; checks the field's rules.
void TypeInto(Rand& r, ui::MaskEdit& edit, const char* alphabet, bool digitsOnly) {
    const std::string before = edit.Text();
    const int n = edit.Mask().Places();
    // The two ends come in either order, as when a user drags backwards, and each may lie behind
    // the last place.
    int a = static_cast<int>(r.Below(static_cast<uint32_t>(n + 1))), b = static_cast<int>(r.Below(static_cast<uint32_t>(n + 1)));
    if (r.OneIn(2)) a = 0, b = n;  // as the field is selected on entry
    const int from = std::min(a, b), to = std::max(a, b);
    // One time in eight Backspace, one in eight Delete, otherwise typing. For the first two only
    // the length of the text is checked afterwards.
    const uint32_t op = r.Below(8);
    if (op == 0) {
        edit.Backspace(a, b);
        g_trail += " bs";
    } else if (op == 1) {
        edit.Delete(a, b);
        g_trail += " del";
    } else {
        const std::string chars = r.Chars(alphabet, 6);
        g_trail += " type'" + chars + "'@" + std::to_string(a) + "," + std::to_string(b);
        const auto sel = edit.Type(a, b, chars);
        // Expected from the rule: refused characters count for nothing; the first accepted one
        // blanks the selection; each accepted one takes the next place while there is one.
        std::string want = before;
        int place = from, accepted = 0;
        for (char c : chars) {
            const auto u = static_cast<unsigned char>(c);
            // The test below 128 comes first, so a byte like 0xE9 is refused whatever the C
            // library's locale would call a letter.
            const bool admitted = c == ' ' || (u < 128 && (digitsOnly ? std::isdigit(u) : std::isalnum(u)));
            if (!admitted || place >= n) continue;
            // Typing "x5" over a fully selected "10 ": x is refused and changes nothing, 5 blanks
            // all three places and then takes the first, which leaves "5  ".
            if (accepted++ == 0)
                for (int i = from; i < to; ++i) want[static_cast<std::size_t>(i)] = ' ';
            want[static_cast<std::size_t>(place++)] = c;
        }
        ENSURE(edit.Text() == want, "masked field '" + before + "' became '" + edit.Text() + "', not '" + want + "'");
        // After an accepted character both ends of the selection meet behind the last one placed.
        // If nothing was accepted, the ends must come back in the order they were given.
        if (accepted)
            ENSURE(sel.start == place && sel.end == place, "caret after typing");
        else
            ENSURE(sel.start == a && sel.end == b, "selection lost on refused characters");
    }
    ENSURE(static_cast<int>(edit.Text().size()) == n, "masked field length");
}

// "Other" from the list, an address typed into the dialog, OK (and Cancel when refused).
void ChooseOther(Rand& r, forms::Tfvarlo& w, forms::TCustomPortDialog& dlg, ScriptedHost& host) {
    const uint16_t before = w.CustomPortAddress();
    std::string entry;
    bool refused = false;
    // Queued before the pick below, because the host throws on a modal run it has no script for.
    // The script runs inside that pick, so the locals it captures by reference are still alive.
    host.modalScripts.push_back([&](ui::Form&) {
        for (int k = 0; k < 3; ++k) TypeInto(r, dlg.ME_Port, "0123456789abcdefABCDEFgG -.\xE9", false);
        entry = dlg.ME_Port.Text();
        const std::size_t boxes = host.boxes.size();
        dlg.UserClick(dlg.Button1);
        // A new message box is the sign of a refusal; it is compared with the entry's own rule
        // further down.
        refused = host.boxes.size() != boxes;
        // A refused entry leaves the dialog open. The script has to cancel it then, since the host
        // throws when a modal run ends without a result.
        if (dlg.ModalResult() == ui::mrNone) dlg.UserClick(dlg.Button2);
    });
    // Item 2 is "Other"; 0 and 1, which Act picks directly, are LPT1 and LPT2.
    w.UserPick(w.ComboBox1, 2);
    g_trail += " other'" + entry + "'";
    // Accepted exactly when the trimmed entry is one to four hex digits, not all zero.
    const std::string t = Trim(entry);
    bool hex = !t.empty();
    // A blank between digits survives the trim and is no hex digit, so "1 2" must be refused.
    for (char c : t) hex = hex && std::isxdigit(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128;
    const unsigned long value = hex ? std::strtoul(t.c_str(), nullptr, 16) : 0;
    const bool accept = hex && value != 0;
    ENSURE(refused == !accept, "port entry '" + entry + "' judged wrongly");
    if (refused)
        ENSURE(host.boxes.back().text == "You must enter a valid non-zero hexadecimal number", "port refusal text");
    if (accept) {
        ENSURE(w.CustomPortAddress() == value && w.ComboBox1.Text() == "Other", "accepted address not kept");
    } else {
        ENSURE(w.CustomPortAddress() == before, "cancelled entry changed the address");
        // Without a custom address to return to, the list must fall back to LPT1, even if LPT2 was
        // chosen before the attempt.
        ENSURE(w.ComboBox1.Text() == (before == 0 ? "LPT1" : "Other"), "list after a cancelled entry");
    }
}

void Act(Rand& r, forms::Tfvarlo& w, forms::TCustomPortDialog& dlg, ScriptedHost& host) {
    const int column = 1 + static_cast<int>(r.Below(4));
    const std::string n = std::to_string(column);
    // Content rows and delay fields have two cases of the nine each, so they come up twice as
    // often as the others.
    switch (r.Below(9)) {
        case 0:
        case 1: {
            const Row& row = kRows[r.Below(12)];
            g_trail += std::string(" ") + row.stem + n;
            w.UserClick(w.Get<ui::RadioButton>(row.stem + n));
            break;
        }
        case 2:
            g_trail += " scroll" + n;
            w.UserClick(w.Get<ui::RadioButton>((r.OneIn(2) ? "LeftButton" : "RightButton") + n));
            break;
        case 3:
            g_trail += " both";
            w.UserClick(w.DisplayBothCheckBox);
            break;
        case 4:
        case 5: {
            // The page 2 field is typed into only while it is enabled; otherwise page 1 takes the
            // keys.
            auto& field = r.OneIn(2) || !w.Page2Delay.Enabled() ? w.Page1Delay : w.Page2Delay;
            TypeInto(r, field, "0123456789  -x\xE9", true);
            break;
        }
        case 6: {
            const int i = static_cast<int>(r.Below(2));
            g_trail += " pick" + std::to_string(i);
            w.UserPick(w.ComboBox1, i);
            break;
        }
        case 7: ChooseOther(r, w, dlg, host); break;
        default:
            if (r.OneIn(4)) {
                g_trail += " typedport";
                // Names that are not in the list. CheckSave compares the names exactly, so "lpt1"
                // in small letters counts as unlisted too.
                w.UserEdit(w.ComboBox1, r.OneIn(2) ? "lpt1" : "LPT3");
            }
            break;
    }
}

// ---- Save, and what it must store

// The seconds a delay field holds, nullopt with the reason when a save must refuse it.
struct Delay {
    std::optional<uint32_t> seconds;
    // Tells the two refusals apart: true for text that is no number, which must raise the
    // exception box, false for an empty field or 0, which must bring an ordinary message box.
    bool conversionError = false;
};
// "  7" and "007" both give 7. A blank between digits, as in "1 0", is a conversion error. A field
// has three places, so the sum cannot overflow.
Delay ParseDelay(const std::string& field) {
    const std::string t = Trim(field);
    if (t.empty()) return {};
    uint32_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return {std::nullopt, true};
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v < 1) return {};
    return {v, false};
}

void CheckSave(forms::Tfvarlo& w, ByteStore& store, ScriptedHost& host, bool& stored) {
    // Taken before the click: the expected outcome is worked out from what the user could see at
    // that moment.
    const View v = Read(w);
    CheckInvariants(v);
    const auto before = store.value;
    const std::size_t boxes = host.boxes.size(), exceptions = host.exceptions.size();
    const std::size_t saves = store.saves.size();
    w.UserClick(w.Button1);
    stored = false;

    const Delay d1 = ParseDelay(v.delay1);
    // A hidden page 2 must not block a save, so its delay is replaced by one that passes.
    const Delay d2 = v.both ? ParseDelay(v.delay2) : Delay{1u, false};
    const bool portListed = v.port == "LPT1" || v.port == "LPT2" || v.port == "Other";
    const char* refusal = nullptr;
    bool conversion = false;
    // The order of these tests is part of the rule: with several mistakes at once, only the first
    // one found is reported, page 1 before page 2 before the port.
    if (!d1.seconds) {
        conversion = d1.conversionError;
        refusal = "The Page 1 Delay Time value must be a number greater than zero.";
    } else if (!d2.seconds) {
        conversion = d2.conversionError;
        refusal = "The Page 2 Delay Time value must be a number greater than zero.";
    } else if (!portListed) {
        refusal = "Choose LPT1, LPT2 or Other as the parallel port.";
    } else if (v.port == "Other" && v.custom == 0) {
        // An empty text is still a refusal, because the pointer is not null. It makes the check
        // below skip the wording of the box.
        refusal = "";  // the no-address box
    }
    if (refusal) {
        ENSURE(store.saves.size() == saves && store.value == before, "a refused save stored something");
        if (conversion) {
            // The message must come through the exception box alone, so the count of ordinary
            // boxes has to stay the same.
            ENSURE(host.exceptions.size() == exceptions + 1 && host.boxes.size() == boxes, "conversion error box");
            // Quotes the trimmed text of the field at fault, which is page 2 only when page 1 was
            // readable.
            ENSURE(host.exceptions.back().text == "'" + Trim(*(d1.seconds ? &v.delay2 : &v.delay1)) +
                                                      "' is not a valid integer value.",
                   "conversion error text");
        } else {
            ENSURE(host.boxes.size() == boxes + 1 && host.boxes.back().caption == "Error", "refusal box");
            if (*refusal) ENSURE(host.boxes.back().text == refusal, "refusal text: " + host.boxes.back().text);
        }
        return;
    }
    ENSURE(host.boxes.size() == boxes + 1, "one box after a save");
    ENSURE(store.saves.size() == saves + 1, "the library was not called once");
    if (!store.writable) {
        ENSURE(store.value == before, "a read-only store changed");
        // Confirmed only when what it already held is what was saved: checked below.
        if (host.boxes.back().caption == "Error") return;
    }
    ENSURE(host.boxes.back().caption == "Update complete!", "confirmation after a store");
    // Set only once the window has confirmed the save. RunCase opens the second window on the
    // strength of it.
    stored = true;

    // The stored value, read back through the parser: what the window showed, nothing else.
    int32_t pageCount = 0;
    layout::PageEntry pages[2];
    const uint32_t port = quil_store::Decode(store.value->data(), store.value->size(), pageCount, pages);
    ENSURE(pageCount == (v.both ? 2 : 1), "stored page count");
    // LPT1 and LPT2 stand for fixed addresses; "Other" takes the custom one, which the refusal
    // above has already shown to be nonzero.
    const uint32_t wantPort = v.port == "LPT1" ? 888u : v.port == "LPT2" ? 632u : v.custom;
    ENSURE(port == wantPort && port != 0 && port <= 0xFFFF, "stored port " + std::to_string(port));
    for (int c = 0; c < 4; ++c) {
        const layout::PageEntry& e = pages[c / 2];
        const int32_t code = c % 2 ? e.bottomContent : e.topContent;
        const int32_t scroll = c % 2 ? e.bottomScroll : e.topScroll;
        const Line& l = v.lines[c];
        if (c >= 2 && !v.both) {
            ENSURE(code == 0 && scroll == 0 && e.delayMs == 0, "page 2 entry not zero on one page");
            continue;
        }
        // A line with no row checked is stored as 0, the same as EmptyButton.
        const int32_t want = l.checked ? l.code : 0;
        ENSURE(code == want, "line " + std::to_string(c + 1) + " stored as " + std::to_string(code));
        ENSURE(scroll == (l.scroll == 1 ? 1 : l.scroll == 2 ? 2 : 0), "scroll stored against the window");
        ENSURE(Scrolls(code) ? scroll == 1 || scroll == 2 : scroll == 0, "scroll code outside its table");
    }
    // The seconds are known to be there, since a field without them was a refusal and has
    // returned. The largest product is 999 * 1000 = 999000.
    ENSURE(pages[0].delayMs == *d1.seconds * 1000, "page 1 delay stored");
    if (v.both) ENSURE(pages[1].delayMs == *d2.seconds * 1000, "page 2 delay stored");
    for (int p = 0; p < pageCount; ++p)
        ENSURE(pages[p].delayMs >= 1000 && pages[p].delayMs <= 999000 && pages[p].delayMs % 1000 == 0,
               "delay outside 1..999 s");
}

// The same layout shown again after a restart.
void CheckReloaded(const View& a, const View& b) {
    ENSURE(a.both == b.both, "reload: page switch");
    // Page 2 is left out when hidden: the save stores zeros for it, so leftovers in its fields are
    // not meant to survive.
    for (int c = 0; c < (a.both ? 4 : 2); ++c) {
        const Line &x = a.lines[c], &y = b.lines[c];
        // A line left unchecked is stored as 0 and comes back with EmptyButton checked, so both
        // sides are brought to 0 before they are compared.
        const int32_t cx = x.checked ? x.code : 0, cy = y.checked ? y.code : 0;
        ENSURE(cx == cy && x.scroll == y.scroll, "reload: line " + std::to_string(c + 1));
    }
    // Compares the numbers, not the texts, because "007" is stored as 7 seconds and comes back
    // without its zeros.
    ENSURE(ParseDelay(a.delay1).seconds == ParseDelay(b.delay1).seconds, "reload: page 1 delay");
    if (a.both) ENSURE(ParseDelay(a.delay2).seconds == ParseDelay(b.delay2).seconds, "reload: page 2 delay");
    // "Other" at LPT1's or LPT2's address is the same port, and comes back under that name.
    std::string port = a.port;
    if (port == "Other" && a.custom == 888) port = "LPT1";
    if (port == "Other" && a.custom == 632) port = "LPT2";
    ENSURE(port == b.port, "reload: port " + a.port + " came back as " + b.port);
    if (port == "Other") ENSURE(a.custom == b.custom, "reload: custom port address");
}

void RunCase(uint64_t seed) {
    Rand r(seed);
    g_trail.clear();
    // Declared before the windows, so it is destroyed after them; they hold a reference to it and
    // may still free a block on their way out.
    ByteStore store;
    // Fills the store before the window exists, because the first Read below expects the load to
    // be done already.
    const Stored s = RandomValue(r, store);
    ScriptedHost host;
    ui::Application app{host};
    forms::Tfvarlo w{app, store, "www.vantrel.example"};
    forms::TCustomPortDialog dlg{app};
    // Must come before the actions, as ChooseOther works through this dialog.
    w.SetPortDialog(&dlg);
    const View loaded = Read(w);
    CheckInvariants(loaded);
    CheckLoaded(loaded, s);
    ENSURE(store.outstanding.empty(), "the loaded block was not released");

    // The rounds share one window, so later ones start from whatever the earlier actions and saves
    // left behind.
    for (int round = 0; round < 3; ++round) {
        // 0 to 7 actions. With none in the first round, the layout is saved just as it was loaded.
        const int actions = static_cast<int>(r.Below(8));
        for (int k = 0; k < actions; ++k) Act(r, w, dlg, host);
        store.writable = !r.OneIn(10);
        g_trail += store.writable ? " SAVE" : " SAVE(read-only)";
        bool stored = false;
        CheckSave(w, store, host, stored);
        ENSURE(store.outstanding.empty(), "a block was not released after the save");
        ENSURE(!host.terminated, "Save Config closed the window");
        if (!stored) continue;
        // A host of its own keeps boxes from the second window out of the counts CheckSave makes
        // on the first.
        ScriptedHost host2;
        ui::Application app2{host2};
        store.writable = true;
        // Stands for a restart: it shares nothing with the first window but the stored bytes.
        forms::Tfvarlo again{app2, store, "www.vantrel.example"};
        const View shown = Read(again);
        CheckInvariants(shown);
        CheckReloaded(Read(w), shown);
        ENSURE(store.outstanding.empty(), "the reloaded block was not released");
    }
    // Checked here so that a failure is reported with the case number and steps, before the fake's
    // destructor looks at the same list.
    ENSURE(store.strayFrees.empty(), "a block was freed that was never allocated");
}

}  // namespace

// fuzz_window [--seconds N] [--cases N] [--seed N]: stops at whichever limit comes first.
int main(int argc, char** argv) {
    double seconds = 10;
    unsigned long long cases = 1000000;
    unsigned long long seed = std::random_device{}();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--seconds") seconds = std::strtod(argv[i + 1], nullptr);
        else if (opt == "--cases") cases = std::strtoull(argv[i + 1], nullptr, 10);
        else if (opt == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("fuzz_window: seed %llu\n", seed);
    // abort need not flush stdout, and a failure without its seed could not be repeated.
    std::fflush(stdout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    unsigned long long n = 0;
    for (; n < cases; ++n) {
        // Looks at the clock more rarely than once per case, and first at case 0, so a limit of 0
        // seconds runs nothing.
        if (n % 64 == 0 && std::chrono::steady_clock::now() >= deadline) break;
        g_case = n;
        // Each case has its own seed, so its course does not depend on the cases before it. The
        // factor keeps neighbouring seeds apart: seed 1 with the default million cases uses
        // 1000003 to 2000002, and seed 2 starts at 2000006.
        RunCase(seed * 1000003ull + n);
    }
    std::printf("fuzz_window: %llu cases, all held\n", n);
    return 0;
}
