// The packed pictures: what the packer writes unpacks to the rows, and damaged data is
// refused without writing past the picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ui/unpack.h"

namespace {

// Unpacks into a buffer of `size` bytes and gives back just those, with the result of the call in
// `ok`. The 0xEE filling makes bytes that were never written differ from zeros, and dropping the
// guard lets callers compare the result with the wanted rows directly.
std::vector<uint8_t> UnpackInto(const std::vector<uint8_t>& packed, size_t size, bool& ok) {
    // A guard byte past the end shows any write beyond `size`.
    std::vector<uint8_t> out(size + 1, 0xEE);
    ok = ui::Unpack(packed.data(), packed.size(), out.data(), size);
    EXPECT_EQ(out[size], 0xEE) << "wrote past the end";
    out.pop_back();
    return out;
}

// The cases spell out the packed form. A control byte below 0x80 is followed by its value plus one
// literals. From 0x80 up, the low seven bits plus 3 are the length of a repeat, and two bytes, low
// one first, say how far back it starts. So 0x84, 1, 0 after a single 5 copies 7 bytes from one
// back, reading bytes it has just written, and 0xFF gives the longest repeat, 127 + 3 = 130.
TEST(Unpack, LiteralsAndRepeatsIncludingOverlappingOnes) {
    const struct {
        const char* name;
        std::vector<uint8_t> packed;
        std::vector<uint8_t> want;
    } cases[] = {
        {"one literal", {0x00, 7}, {7}},
        {"literals", {0x02, 1, 2, 3}, {1, 2, 3}},
        {"a run repeats its own start", {0x00, 5, 0x84, 1, 0}, {5, 5, 5, 5, 5, 5, 5, 5}},
        {"a repeat from two back", {0x01, 1, 2, 0x81, 2, 0}, {1, 2, 1, 2, 1, 2}},
        {"the longest repeat", {0x00, 9, 0xFF, 1, 0}, std::vector<uint8_t>(131, 9)},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        bool ok = false;
        // `ok` is set inside this call, so the check on it has to come after.
        EXPECT_EQ(UnpackInto(c.packed, c.want.size(), ok), c.want) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
}

// Each row is built to break one rule. With distance 0, for example, the lengths add up to the
// wanted 1 + 3 = 4 bytes, so that only the distance can be the reason for refusal.
TEST(Unpack, DamagedDataIsRefused) {
    const struct {
        const char* name;
        std::vector<uint8_t> packed;
        size_t size;
    } cases[] = {
        {"literals cut short", {0x03, 1, 2}, 4},
        {"distance cut short", {0x00, 1, 0x80, 1}, 4},
        {"distance 0", {0x00, 1, 0x80, 0, 0}, 4},
        {"repeat from before the start", {0x00, 1, 0x80, 2, 0}, 4},
        {"literals longer than the picture", {0x03, 1, 2, 3, 4}, 3},
        {"repeat longer than the picture", {0x00, 1, 0x85, 1, 0}, 5},
        {"shorter than the picture", {0x01, 1, 2}, 3},
        {"longer than a first picture ends", {0x00, 1, 0x00, 2}, 1},
    };
    for (const auto& c : cases) {
        // Starts as the wrong answer, so the test passes only if Unpack itself reports failure.
        bool ok = true;
        UnpackInto(c.packed, c.size, ok);
        EXPECT_FALSE(ok) << c.name;
    }
}

// The files the panel is built with: each unpacks to exactly the rows its header announces,
// and to the same indices as the bitmap file it was made from.
TEST(Unpack, TheStoredPicturesUnpackToTheirBitmaps) {
    // A file that cannot be opened comes back empty, which the size checks below turn into a
    // failure.
    const auto read = [](const std::string& path) {
        std::vector<uint8_t> data;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            // An int, so that a 0xFF byte stays distinct from EOF.
            int ch;
            while ((ch = std::fgetc(f)) != EOF) data.push_back(static_cast<uint8_t>(ch));
            std::fclose(f);
        }
        return data;
    };
    // Copied bytewise because the bitmap's fields sit at offsets such as 18 and 22, which are not
    // multiples of 4.
    const auto u32 = [](const std::vector<uint8_t>& d, size_t at) {
        uint32_t v;
        std::memcpy(&v, d.data() + at, 4);
        return v;
    };
    for (const char* name : {"sidebar", "logo_over", "logo_on", "bottombar", "lcd_page1", "lcd_page2", "splash", "coverup"}) {
        SCOPED_TRACE(name);
        const std::string base = std::string(QUIL_SOURCE_DIR) + "/resources/" + name;
        const auto pic = read(base + ".pic"), bmp = read(base + ".bmp");
        // A .pic starts with the 40-byte info header; a .bmp has 14 bytes of file header before
        // it, hence 54, and the same field lies 14 bytes further on.
        ASSERT_GT(pic.size(), 40u);
        ASSERT_GT(bmp.size(), 54u);
        const int32_t w = static_cast<int32_t>(u32(pic, 4)), h = static_cast<int32_t>(u32(pic, 8));
        const uint32_t colours = u32(pic, 32);
        ASSERT_EQ(w, static_cast<int32_t>(u32(bmp, 18)));
        ASSERT_EQ(h, static_cast<int32_t>(u32(bmp, 22)));
        // The same colour table.
        const size_t table = 40 + 4 * colours;
        ASSERT_EQ(std::vector<uint8_t>(pic.begin() + 40, pic.begin() + table),
                  std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 54 + 4 * colours));
        // Rows are padded to a multiple of 4 bytes: a width of 5 takes 8.
        const size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
        std::vector<uint8_t> rows(stride * static_cast<size_t>(h));
        ASSERT_TRUE(ui::Unpack(pic.data() + table, pic.size() - table, rows.data(), rows.size()));
        // The bitmap file's BI_RLE8 rows, decoded here the plain way.
        std::vector<uint8_t> want(rows.size(), 0);
        // The field at offset 10 says where the bitmap's pixel data begins.
        size_t in = u32(bmp, 10), x = 0, y = 0;
        bool end = false;
        while (!end && in + 1 < bmp.size()) {
            const uint8_t n = bmp[in], v = bmp[in + 1];
            in += 2;
            if (n) {
                // A nonzero first byte is a run: n pixels of index v.
                for (int k = 0; k < n; ++k) want[y * stride + x++] = v;
            } else if (v == 0) {
                x = 0;
                ++y;
            } else if (v == 1) {
                end = true;
            } else {
                // Here v counts literal pixels, padded to an even number of bytes: 3 of them move
                // `in` on by 4.
                for (int k = 0; k < v; ++k) want[y * stride + x++] = bmp[in + k];
                in += v + (v & 1);
            }
        }
        // False if the data ran out before its end marker, when `want` would be incomplete.
        ASSERT_TRUE(end);
        EXPECT_EQ(rows, want);
    }
}

}  // namespace
