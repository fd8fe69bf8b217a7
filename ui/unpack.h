// The packed form the panel's pictures are stored in (resources/draw_artwork.py writes it).
// A byte c below 0x80 is followed by c + 1 bytes that stand as they are; a byte from 0x80
// up repeats (c & 0x7F) + 3 bytes from as far back as the next two bytes say, low byte first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ui {

// Fills exactly `size` bytes at `out`. False, with `out` partly written, when the data is
// damaged: cut short, longer than `size`, or repeating from before the start.
bool Unpack(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t size);

}  // namespace ui
