// Operation codes: one bit per edit the dispatcher applies to the selected items.
#pragma once

#include <cstdint>

// Each code is a single bit, so several combine with | in one mask. The dispatcher runs the ones
// set in its own fixed order, not in bit order.
inline constexpr uint32_t OP_FLIP = 4;
inline constexpr uint32_t OP_MIRROR = 8;
inline constexpr uint32_t OP_BPP1 = 16;
inline constexpr uint32_t OP_BPP4 = 32;
inline constexpr uint32_t OP_BPP8 = 64;
inline constexpr uint32_t OP_BPP24 = 128;
inline constexpr uint32_t OP_TRANS_REMOVE = 512;
inline constexpr uint32_t OP_TRANS_WRITE_RGB = 1024;
inline constexpr uint32_t OP_GAMMA = 2048;
inline constexpr uint32_t OP_THRESHOLD50 = 4096;
inline constexpr uint32_t OP_CONTRAST = 8192;
inline constexpr uint32_t OP_LIGHT = 16384;
inline constexpr uint32_t OP_THRESHOLD_INTERACTIVE = 32768;
inline constexpr uint32_t OP_SOFTEN = 65536;
inline constexpr uint32_t OP_SHARPEN = 131072;
inline constexpr uint32_t OP_NEGATIVE = 262144;
inline constexpr uint32_t OP_COLORIZE = 524288;
inline constexpr uint32_t OP_EDGE = 1048576;
inline constexpr uint32_t OP_REVERT = 2097152;
inline constexpr uint32_t OP_REPLACE_COLORS = 4194304;
inline constexpr uint32_t OP_DUPLICATE = 8388608;
// Sets the transparent colour to the one picked in the preview, with no colour chooser.
inline constexpr uint32_t OP_TRANS_PICK = 16777216;
