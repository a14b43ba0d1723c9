#pragma once

#include <cstdint>
#include <string>

// The choices the R3D bridge makes without the SDK: the reduced resolution a clip is decoded
// at, and which pixel aspect ratios a clip's metadata may claim.
namespace R3DRules {

struct DecodeMode {
    // The SDK's four-character code of the mode ('DSRG' is 1/16 resolution, and so on).
    uint32_t code = 0;
    int divisor = 0;

    friend bool operator==(const DecodeMode&, const DecodeMode&) = default;
};

constexpr DecodeMode sixteenth{0x44535247, 16};
constexpr DecodeMode eighth{0x44455247, 8};
constexpr DecodeMode quarter{0x44515247, 4};
constexpr DecodeMode half{0x44485247, 2};

// The SDK's 8-bit interleaved BGRA pixel type, 'BRA8'.
constexpr uint32_t pixelTypeBGRA8 = 0x42524138;
constexpr std::size_t bufferAlignment = 16;

// The smallest of 1/16, 1/8, 1/4 and 1/2 whose width (integer division) is still at least
// `maxSize`; 1/2 when none is.
DecodeMode decodeMode(int fullWidth, int maxSize);

// A metadata value is believed only strictly between 0.2 and 5.0.
bool acceptsPixelAspect(float ratio);

// The vendor's decoder library, looked for in the folder handed to r3d_init.
constexpr const char* decoderLibraryName = "REDR3D-x64.so";

// The application's private library folder, ending in "/": "../lib/cairnkeeper/" beside the
// program, where a packager who has the vendor's licence would put its decoder library.
std::string privateLibraryFolder();

} // namespace R3DRules
