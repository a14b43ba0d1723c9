#pragma once

// The native first-frame functions: the first frame of a video through FFmpeg, and of a RED
// clip through the R3D SDK, as a plain pixel buffer that the caller frees with the matching free
// function. They never fail loudly: -1, and no buffer, on any failure.

#include <cstdint>

extern "C" {

// Decodes the first frame of the video at `path` (UTF-8), scaled to fit `maxSize` pixels on its
// display's longer side (never enlarged, pixel aspect applied), within `timeBudgetMs`
// milliseconds (8000 when 0 or less). On success returns 0 and hands out width × height pixels
// of 4 bytes, R, G, B and one unused byte, rows without gaps. Only a regular file is read, and
// only through the path itself, never a link.
int vf_first_frame(const char* path, int maxSize, int timeBudgetMs, uint8_t** buffer, int* width, int* height);
void vf_free(uint8_t* buffer);

// Initialises the R3D SDK once per process from the folder (ending in "/") that holds its
// decoder library; every call returns that one outcome: 0 when ready, -1 otherwise.
int r3d_init(const char* libraryFolder);

// The first frame of a RED clip at a reduced resolution chosen from `maxSize`: width × height
// pixels of 4 bytes, B, G, R, A, rows without gaps, and the clip's pixel aspect ratio (1.0 when
// it has none, or none within reason).
int r3d_first_frame(const char* path, int maxSize, uint8_t** buffer, int* width, int* height, float* pixelAspect);
void r3d_free(uint8_t* buffer);
}
