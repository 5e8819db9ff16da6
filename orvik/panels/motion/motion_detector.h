#pragma once
// The client motion detector of the smart search: each luminance picture is
// compared with the one before it in 8 x 8 blocks, and a block whose sum of
// absolute differences reaches the threshold counts as changed. The area
// that matters is a 12 x 8 grid laid over the picture. Plain functions over
// one context, no window, thread or lock: one caller at a time.
//
//   tagMotionContext* m = MotionCreate(2592, 1952);
//   MotionSetup(m, 0, threshold, mask);
//   for each picture: if (MotionDetect(m, nullptr, y, width, width, height)) ...
//   MotionDestroy(m);
#include <cstdint>

constexpr int kMotionAreaColumns = 12;
constexpr int kMotionAreaRows = 8;
constexpr int kMotionMaskWords = 24;  // words 0..7 are the grid rows, bits 0..11 the columns
constexpr uint32_t kMotionDefaultThreshold = 1024;

// Codes written per block in modes 1 and 2.
enum : uint8_t {
    MOTION_CODE_NONE = 0,
    MOTION_CODE_OUTSIDE = 1,  // changed outside the area (mode 2 only)
    MOTION_CODE_INSIDE = 3,   // changed inside the area
};

struct tagMotionContext {
    const uint8_t* pPrevious;  // the last picture taken (referenced, not copied); null: none
    int32_t nPrevWidth;
    int32_t nPrevHeight;
    int32_t nPrevRowLength;
    int32_t nMode;        // 0 area changed or not, 1 codes inside the area, 2 codes inside and outside
    uint8_t* pBlockMask;  // one byte per block: 0xFF inside the area, 0 outside
    uint32_t dwThreshold;
    uint32_t dwAreaMask[kMotionMaskWords];
    int32_t nMaxWidth;  // the size the block mask is made for
    int32_t nMaxHeight;
};

// A context for pictures up to width x height (mode 0, threshold 1024, the
// whole picture as the area); null when memory is short or the size is not
// positive.
tagMotionContext* MotionCreate(int width, int height);
void MotionDestroy(tagMotionContext* context);

// Stores the mode, threshold and area and forgets the previous picture.
void MotionSetup(tagMotionContext* context, int mode, unsigned threshold, const uint32_t mask[kMotionMaskWords]);

// Compares `picture` with the previous one. 0 when it only became the new
// reference (the first picture, or a new size or row length), or when the
// picture is refused (null, a size that is not positive or larger than the
// creation size, a row length shorter than the width: the previous picture
// stays). Mode 0, or no `codes`: 1 at the first changed block inside the
// area, else 0. Modes 1 and 2 with `codes`: one code per block, row after
// row, and the count written. The last block column and row of a size that
// is not a multiple of 8 compare only the pixels inside the picture. The
// picture must stay unchanged until the next call: it becomes the previous
// picture.
int MotionDetect(tagMotionContext* context, uint8_t* codes, const uint8_t* picture, int rowLength, int width,
                 int height);

// Sum over 8 rows of 8 bytes of |a - b|, rows rowLengthA and rowLengthB bytes
// apart: 0 to 16,320.
unsigned Sad8x8(const uint8_t* a, const uint8_t* b, int rowLengthA, int rowLengthB);
