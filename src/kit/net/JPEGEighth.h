#pragma once

// What decoding a JPEG at an eighth needs beyond libjpeg-turbo's scaling (used by JPEG.cpp).
//
// At an eighth, each 8 x 8 block of the picture becomes one pixel, its mean: the DC coefficient
// (a chroma block of a 4:2:0 picture becomes 2 x 2 pixels, here all four its mean). A baseline
// JPEG is decoded a row of blocks at a time and holds little. A progressive one sends its
// coefficients over several scans, and libjpeg holds every coefficient of the whole picture
// between them, 128 bytes a block: 150 MB for 50 megapixels. Decoded at an eighth it needs
// neither the scans of the other coefficients (the AC scans), which are left out of the stream,
// nor room for them: the coefficient arrays keep 2 bytes a block, the DC alone, and lend libjpeg
// the few rows of whole blocks it works on at a time.

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <cstddef>
#include <optional>

#include "kit/foundation/Data.h"
#include "kit/net/ReducedPicture.h"

namespace kit {

// Takes over libjpeg's memory methods for one decompression: every allocation is counted in the
// ledger, and after keepDCOnly() the coefficient arrays it asks for keep only the DC coefficient
// of each block. Made after jpeg_create_decompress; lives until jpeg_destroy_decompress (it is
// reached through cinfo->client_data).
class JPEGMemory {
 public:
  JPEGMemory(j_decompress_ptr cinfo, DecodeLedger& ledger);
  JPEGMemory(const JPEGMemory&) = delete;
  JPEGMemory& operator=(const JPEGMemory&) = delete;

  // From now on (before jpeg_start_decompress) the coefficient arrays keep the DC alone: only
  // for a decoding at an eighth, where nothing else of a block is used.
  void keepDCOnly() { dcOnly_ = true; }

  struct DCArray;

 private:
  static JPEGMemory& of(j_common_ptr cinfo) { return *static_cast<JPEGMemory*>(cinfo->client_data); }
  void count(int pool, size_t bytes);

  static void* allocSmall(j_common_ptr cinfo, int pool, size_t size);
  static void* allocLarge(j_common_ptr cinfo, int pool, size_t size);
  static JSAMPARRAY allocSampleRows(j_common_ptr cinfo, int pool, JDIMENSION samplesPerRow, JDIMENSION rows);
  static JBLOCKARRAY allocBlockRows(j_common_ptr cinfo, int pool, JDIMENSION blocksPerRow, JDIMENSION rows);
  static jvirt_sarray_ptr requestSampleArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION samplesPerRow,
                                             JDIMENSION rows, JDIMENSION maxAccess);
  static jvirt_barray_ptr requestBlockArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                            JDIMENSION rows, JDIMENSION maxAccess);
  static void realizeArrays(j_common_ptr cinfo);
  static JBLOCKARRAY accessBlockArray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION startRow, JDIMENSION rows,
                                      boolean writable);
  static void freePool(j_common_ptr cinfo, int pool);

  jpeg_memory_mgr original_;  // libjpeg's own methods, which do the allocating
  DecodeLedger& ledger_;
  size_t poolBytes_[JPOOL_NUMPOOLS] = {};
  DCArray* dcArrays_ = nullptr;  // in the image pool
  bool dcOnly_ = false;
};

// The JPEG without the scans of a progressive JPEG that carry AC coefficients (spectral start
// above 0); nothing when it has more than `maxScans` scans in all. Whatever it cannot follow is
// kept as it is, for libjpeg to judge.
std::optional<Data> withoutACScans(const Data& jpeg, int maxScans);

}  // namespace kit
