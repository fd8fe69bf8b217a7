#include "ui/unpack.h"

namespace ui {

bool Unpack(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t size) {
    size_t in = 0, at = 0;
    while (in < packedSize) {
        const unsigned c = packed[in++];
        if (c < 0x80) {
            const size_t n = c + 1;
            if (n > packedSize - in || n > size - at) return false;
            for (size_t k = 0; k < n; ++k) out[at++] = packed[in++];
            continue;
        }
        if (packedSize - in < 2) return false;
        const size_t distance = packed[in] | packed[in + 1] << 8;
        in += 2;
        const size_t n = (c & 0x7F) + 3;
        if (distance == 0 || distance > at || n > size - at) return false;
        // Byte by byte: a copy may overlap what it writes (a run repeats its own start).
        for (size_t k = 0; k < n; ++k, ++at) out[at] = out[at - distance];
    }
    return at == size;
}

}  // namespace ui
