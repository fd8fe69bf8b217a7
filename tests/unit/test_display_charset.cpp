// The module's character set, the text mapping and the window text's stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "display/charset.h"
#include "display/track.h"
#include "player/text.h"

namespace {

using namespace display;

// A glyph drawn as eight strings of five dots, for cases that read like the table.
Glyph Drawn(std::initializer_list<const char*> rows) {
    Glyph g;
    int r = 0;
    for (const char* row : rows) {
        for (int c = 0; c < kGlyphColumns; ++c)
            if (row[c] == '#') g.rows[r] |= static_cast<uint8_t>(1 << (kGlyphColumns - 1 - c));
        ++r;
    }
    return g;
}

TEST(DisplayCharset, PatternsOfCodesThatDifferFromAscii) {
    struct Case {
        uint8_t code;
        Glyph want;
    } cases[] = {
        {'A', Drawn({".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "....."})},
        {'g', Drawn({".....", ".####", "#...#", "#...#", ".####", "....#", ".###.", "....."})},
        {0x5C, Drawn({"#...#", ".#.#.", "#####", "..#..", "#####", "..#..", "..#..", "....."})},  // yen
        {0x7E, Drawn({".....", "..#..", "...#.", "#####", "...#.", "..#..", ".....", "....."})},  // arrow right
        {0x7F, Drawn({".....", "..#..", ".#...", "#####", ".#...", "..#..", ".....", "....."})},  // arrow left
        {kFullCell, Drawn({"#####", "#####", "#####", "#####", "#####", "#####", "#####", "#####"})},
        // Where the table differs from a common 5 x 7 font, and such slips show.
        {'7', Drawn({"#####", "#...#", "....#", "...#.", "..#..", "..#..", "..#..", "....."})},
        {'[', Drawn({"###..", "#....", "#....", "#....", "#....", "#....", "###..", "....."})},
        {'w', Drawn({".....", ".....", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#.", "....."})},
        {0xDF, Drawn({"###..", "#.#..", "###..", ".....", ".....", ".....", ".....", "....."})},  // degree
        {0xF5, Drawn({".#.#.", ".....", "#...#", "#...#", "#...#", "#...#", "#..##", ".##.#"})},  // u umlaut
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, GlyphFor(c.code)) << "code " << int(c.code);
}

TEST(DisplayCharset, TableCoversPrintableAsciiWithDistinctPatterns) {
    for (int code = 0x20; code <= 0x7F; ++code) {
        ASSERT_TRUE(HasGlyph(static_cast<uint8_t>(code))) << code;
        EXPECT_EQ(0, GlyphFor(static_cast<uint8_t>(code)).rows[7]) << "cursor row lit in code " << code;
    }
    std::set<std::array<uint8_t, kGlyphRows>> seen;
    for (int code = 0; code < 256; ++code) {
        if (!HasGlyph(static_cast<uint8_t>(code))) continue;
        const Glyph& g = GlyphFor(static_cast<uint8_t>(code));
        for (uint8_t row : g.rows) EXPECT_EQ(0, row & ~0x1F) << "dot outside the cell in code " << code;
        // The ROM draws its long-vowel mark (0xB0) as it draws the hyphen.
        if (code == 0xB0) EXPECT_EQ(GlyphFor('-'), g);
        else EXPECT_TRUE(seen.insert(g.rows).second) << "code " << code << " repeats another pattern";
    }
    for (int code : {0, 7, 0x1F, 0x80, 0xA0, 0xE7, 0xF8, 0xFE}) EXPECT_FALSE(HasGlyph(static_cast<uint8_t>(code))) << code;
}

TEST(DisplayCharset, AnsiToModuleCodes) {
    // What 8-bit ANSI text showed, now that every text is Unicode (UTF-8 here).
    struct Case {
        std::string text;
        std::string codes;
    } cases[] = {
        {"Hello, World! 123", "Hello, World! 123"},
        {"C:\\Music\\a.mp3", "C:/Music/a.mp3"},
        {"~home", "-home"},
        {"`q` {x}", "`q` {x}"},
        {"\u00C0\u00C9\u00EE\u00D6\u00DC\u00D1\u00E7", "AEiOUNc"},  // accented letters to their base
        // what the module has: degree, umlauts, sharp s, n tilde, micro, cent, pound, yen, middle dot, division
        {"25\u00B0 M\u00E4rz \u00F6l \u00FC\u00DF \u00F1 \u00B5s", "25\xDF M\xE1rz \xEFl \xF5\xE2 \xEE \xE4s"},
        {"\u00A2\u00A3\u00A5\u00B7\u00F7", "\xEC\xED\x5C\xA5\xFD"},
        {"\u201Cquoted\u201D \u2013 dash", "\"quoted\" - dash"},
        {std::string("\x01\t\x7F\u20AC\u00A4\u00FF"), "???\?\?y"},
        {std::string("a\0b", 3), "a?b"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.codes, ModuleText(c.text)) << c.text;
    // Every character of Latin-1 lands on codes that have a pattern and a stand-in; a
    // character the module has stands for itself in the window text.
    for (char32_t c = 0; c < 256; ++c) {
        std::string utf8;
        player::AppendUtf8(c, utf8);
        const std::string codes = ModuleText(utf8);
        ASSERT_FALSE(codes.empty()) << int(c);
        for (char code : codes) {
            EXPECT_TRUE(HasGlyph(static_cast<uint8_t>(code))) << int(c);
            ASSERT_TRUE(StandIn(static_cast<uint8_t>(code)).has_value()) << int(c);
        }
        const uint8_t code = static_cast<uint8_t>(codes[0]);
        const bool itself = (c >= 0x20 && c < 0x7F && c != '\\' && c != '~') || code >= 0x80 || code == 0x5C;
        if (itself && codes.size() == 1) {
            EXPECT_EQ(static_cast<char>(c), *StandIn(code)) << int(c);
        }
    }
}

TEST(DisplayCharset, StandInsNameTheirCodesAndOnlyTheCustomCellsAreShared) {
    std::set<char> shared;
    int codes = 0;
    for (int code = 0; code < 256; ++code) {
        const auto s = StandIn(static_cast<uint8_t>(code));
        if (!s) continue;
        ++codes;
        EXPECT_GE(static_cast<uint8_t>(*s), 0x20);
        EXPECT_NE(0x7F, *s);
        const auto back = CodesOfStandIn(*s);
        EXPECT_EQ(1, std::count(back.begin(), back.end(), code)) << *s;
        if (back.size() > 1) shared.insert(*s);
    }
    // ASCII but the backslash's and tilde's codes, the four partial cells, the clock's four
    // cells, the full cell, twelve characters of the upper half, and the 72 glyphs there that
    // ANSI lacks (the katakana and their signs, Greek letters, three kanji), which all read as '?'.
    EXPECT_EQ(95 - 2 + 4 + 4 + 1 + 12 + 72, codes);
    EXPECT_EQ((std::set<char>{'`', '{', '}', '^', '_', '=', ':', '?'}), shared)
        << "a custom cell and a character share these";
    // As the README's table of the window text has them.
    struct Case {
        uint8_t code;
        char standIn;
    } cases[] = {{0, '`'}, {1, '{'}, {2, '}'}, {3, '~'}, {4, '^'}, {5, '_'}, {6, '='}, {7, ':'},
                 {kFullCell, '\\'}, {'#', '#'}, {' ', ' '}, {'`', '`'}, {'{', '{'}, {'}', '}'}, {0xDF, '\xB0'},
                 {0x5C, '\xA5'}};
    for (const auto& c : cases) EXPECT_EQ(c.standIn, StandIn(c.code)) << int(c.code);
    for (int code : {0x7E, 0x7F, 0x80, 0xE7}) EXPECT_FALSE(StandIn(static_cast<uint8_t>(code)));
    EXPECT_EQ((std::vector<uint8_t>{0, '`'}), CodesOfStandIn('`'));
    EXPECT_EQ((std::vector<uint8_t>{7, ':'}), CodesOfStandIn(':'));
    EXPECT_EQ((std::vector<uint8_t>{3}), CodesOfStandIn('~'));
    EXPECT_EQ((std::vector<uint8_t>{kFullCell}), CodesOfStandIn('\\'));
    EXPECT_TRUE(CodesOfStandIn('\x80').empty());
}

TEST(DisplayCharset, PartialCellsLightColumnsFromTheLeft) {
    EXPECT_EQ(Drawn({"#....", "#....", "#....", "#....", "#....", "#....", "#....", "#...."}), PartialCell(0));
    EXPECT_EQ(Drawn({"###..", "###..", "###..", "###..", "###..", "###..", "###..", "###.."}), PartialCell(2));
    EXPECT_EQ(Drawn({"####.", "####.", "####.", "####.", "####.", "####.", "####.", "####."}), PartialCell(3));
}

}  // namespace

namespace {

using namespace display;

// Module codes written out: letters as themselves, the upper half as \x escapes.
struct Title {
    const char* what;
    const char* text;  // UTF-8
    std::string codes;
};

TEST(DisplayCharset, TitlesInEveryScriptBecomeTheCodesOfTheTable) {
    const Title cases[] = {
        {"Russian", "Кино — Группа крови", "Kino - Gruppa krovi"},
        {"Russian zh sh shch ch kh ts yu ya", "Жизнь, Щука, Чайка, Шёпот, Хор, Царь, Юла, Яма",
         "Zhizn', Shchuka, Chayka, Shyopot, Khor, Tsar', Yula, Yama"},
        {"Russian hard sign, yery, e", "объём, сын, эхо", "ob\"yom, syn, ekho"},
        {"Ukrainian", "Київ, Є, ґанок, Іра, мʼята", "Kiyiv, Ye, ganok, Ira, m'yata"},
        {"Greek, the ROM's letters and the rest", "Καλημέρα κόσμε",
         "K\xE0li\xE4\xE3\xE6\xE0 ko\xE5\xE4\xE3"},
        {"Greek capitals", "ΓΔΘΛΞΠΣΦΨΩ", "GDThLXP\xF6" "FPs\xF4"},
        {"Greek small letters", "γδζξςφχψω θπβ", "gdzx\xE5" "fchpso \xF2\xF7\xE2"},
        {"Polish", "Zażółć gęślą jaźń. Łódź", "Zazolc gesla jazn. Lodz"},
        {"Czech", "Příliš žluťoučký kůň úpěl ďábelské ódy", "Prilis zlutoucky kun upel dabelske ody"},
        {"Turkish", "Işık, İstanbul, ağaç, şöyle, güneş", "Isik, Istanbul, agac, s\xEFyle, g\xF5nes"},
        {"Icelandic", "Þór, Ægir, blóð, fjörður, æð", "Thor, Aegir, blod, fj\xEFrdur, aed"},
        {"Latin letters of more than one", "Øre, Ål, œuvre, ø, é, ß", "Ore, Al, oeuvre, o, e, \xE2"},
        {"hiragana", "さくら を", "\xBB\xB8\xD7 \xA6"},
        {"katakana", "カラオケ", "\xB6\xD7\xB5\xB9"},
        {"voiced", "がぎぐげご ざじずぜぞ だぢづでど ばびぶべぼ ヴ",
         "\xB6\xDE\xB7\xDE\xB8\xDE\xB9\xDE\xBA\xDE \xBB\xDE\xBC\xDE\xBD\xDE\xBE\xDE\xBF\xDE "
         "\xC0\xDE\xC1\xDE\xC2\xDE\xC3\xDE\xC4\xDE \xCA\xDE\xCB\xDE\xCC\xDE\xCD\xDE\xCE\xDE \xB3\xDE"},
        {"semi-voiced", "ぱぴぷぺぽ パ", "\xCA\xDF\xCB\xDF\xCC\xDF\xCD\xDF\xCE\xDF \xCA\xDF"},
        {"small kana", "ぁぃぅぇぉゃゅょっ ァッ", "\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF \xA7\xAF"},
        {"the long-vowel mark", "コーヒー", "\xBA\xB0\xCB\xB0"},
        {"a katakana word", "ドラゴンボール", "\xC4\xDE\xD7\xBA\xDE\xDD\xCE\xDE\xB0\xD9"},
        {"Japanese brackets, comma, full stop, middle dot", "「ア」、イ。ウ・エ", "\xA2\xB1\xA3\xA4\xB2\xA1\xB3\xA5\xB4"},
        {"half-width and combining marks", "ｶﾞｯ か\xE3\x82\x99 は\xE3\x82\x9A", "\xB6\xDE\xAF \xB6\xDE \xCA\xDF"},
        {"full-width ASCII", "ＡＢＣ１２３！", "ABC123!"},
        {"Korean", "서울, 대한민국 김치", "seoul, daehanminguk gimchi"},
        {"Korean finals", "안녕하세요 값 닭", "annyeonghaseyo gap dak"},
        {"Chinese: the ROM's three kanji, else the placeholder", "千万円 周杰伦", "\xFA\xFB\xFC ???"},
        {"emoji", "Hi 🎵 ❤️ 👍🏽!", "Hi ? ? ?!"},
        {"punctuation", "‘a’ “b” „c“ – — … «d» x\u00A0y", "'a' \"b\" \"c\" - - ... \"d\" x y"},
        {"combining marks drop, zero-width spaces too", "e\xCC\x81t\xE2\x80\x8B" "e", "ete"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.codes, ModuleText(c.text)) << c.what;
}

TEST(DisplayCharset, BrokenTextIsCutOrShownAsPlaceholdersNeverSomethingElse) {
    using player::Utf8FromUtf16;
    // A pair is one character; half a pair, wherever it is, is dropped.
    EXPECT_EQ("\xF0\x9F\x8E\xB5", Utf8FromUtf16(u"\xD83C\xDFB5"));
    EXPECT_EQ("ab", Utf8FromUtf16(u"ab\xD83C"));          // cut after its first half
    EXPECT_EQ("ab", Utf8FromUtf16(u"a\xDC00" u"b"));       // a second half alone
    EXPECT_EQ("x", Utf8FromUtf16(u"\xD800x"));             // a first half before no second
    EXPECT_EQ("\xF0\x90\x80\x80", Utf8FromUtf16(u"\xD800\xD800\xDC00"));
    EXPECT_EQ("\xEF\xBF\xBF\xE3\x82\xAB", Utf8FromUtf16(u"\xFFFF\x30AB"));
    EXPECT_EQ("?", ModuleText(Utf8FromUtf16(u"\xD83C\xDFB5")));
    EXPECT_EQ("a\xB6", ModuleText(Utf8FromUtf16(u"a\xDBFF\x30AB")));
    // UTF-8 that is not well formed: one placeholder for each byte that starts nothing.
    struct Case {
        std::string utf8, codes;
    } cases[] = {
        {"a\xC3", "a?"},                    // cut inside a character
        {"\xE3\x81" "b", "??b"},            // cut inside, then more text
        {"\xC0\xAF", "??"},                 // an overlong slash
        {"\xED\xA0\x80", "???"},            // a surrogate written out
        {"\xF4\x90\x80\x80", "????"},       // past U+10FFFF
        {"\x80\xBF", "??"},                 // continuation bytes alone
        {"\xFF\xFE", "??"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.codes, ModuleText(c.utf8)) << c.codes;
    EXPECT_EQ("ab", std::string(player::FirstCharacters("ab\xE3\x82\xAB", 2)));
    EXPECT_EQ("ab\xE3\x82\xAB", std::string(player::FirstCharacters("ab\xE3\x82\xAB", 3)));
}

}  // namespace

namespace {

// A module without the HD44780's upper half (the packet modules): everything goes on to its
// transliteration; kana become their Hepburn romaji, joined as Hepburn joins them.
TEST(AsciiCharacterTable, KanaAsRomajiAndTheRestTransliterated) {
    const std::pair<const char*, const char*> cases[] = {
        {"ポップ・さくらガール", "poppu.sakuraga-ru"},
        {"こんにちは", "konnichiha"},
        {"キャッチ", "kyatchi"},
        {"シャツとジョン", "shatsutojon"},
        {"ティーとファン", "ti-tofan"},
        {"ヴァイオリン", "vaiorin"},
        {"ｶﾞｷﾞﾊﾟﾝ", "gagipan"},
        {"か\xE3\x82\x99", "ga"},  // a combining voicing mark
        {"を ゐ ゑ", "o i e"},
        {"「東京」、。", "\"??\",."},
        {"Müller straße Ñandú", "Muller strasse Nandu"},
        {"αβγ ΣΩ µ", "avg SO u"},
        {"千円 °C ¥ ÷", "?? ?C ? ?"},
        {"Жук", "Zhuk"},
        {"a\\b~c", "a/b-c"},
    };
    for (const auto& [text, want] : cases) {
        const std::string got = display::ModuleText(text, display::CharacterTable::Ascii);
        EXPECT_EQ(want, got) << text;
        for (unsigned char c : got) EXPECT_TRUE(c >= 0x20 && c <= 0x7D) << text << ": code " << int(c);
    }
    EXPECT_EQ("\xCE\xDF", display::ModuleText("ポ")) << "the HD44780's table keeps its katakana";
}

}  // namespace
