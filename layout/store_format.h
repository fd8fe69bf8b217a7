// Where and how gen_quil.dll keeps the layout: one REG_BINARY value, so a save is a single
// write and a reader sees either the old layout or the new one. Described in README.md.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quil_store {

constexpr const char* kKeyPath = "Software\\Vantrel\\QUIL\\QUIL_MP3";  // under HKEY_CURRENT_USER
constexpr const char* kValueName = "Layout";

constexpr uint8_t kMagic[4] = {'Q', 'L', 'A', 'Y'};
constexpr uint32_t kVersion = 1;

// Byte offsets; all fields little-endian.
constexpr std::size_t kMagicOffset = 0;
constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kPageCountOffset = 8;
constexpr std::size_t kPortOffset = 12;
constexpr std::size_t kPagesOffset = 16;  // two entries of five 32-bit fields
constexpr std::size_t kChecksumOffset = 56;
constexpr std::size_t kValueBytes = 60;

}  // namespace quil_store
