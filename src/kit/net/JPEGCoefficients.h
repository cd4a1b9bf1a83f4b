#pragma once

// What decoding a JPEG small needs beyond libjpeg-turbo's scaling (used by JPEG.cpp).
//
// libjpeg decodes a JPEG of one scan (a baseline one) a row of blocks at a time and holds
// little. A JPEG of several scans (a progressive one, whose scans each bring some of every
// block's coefficients) it decodes whole into coefficient arrays first, 128 bytes a block: 70 MB
// for 8192 x 1439 in full colour, 150 MB for 50 megapixels. A picture drawn at a scale of 1/2,
// 1/4 or 1/8 needs less of each block: libjpeg's scaled inverse DCT draws a component's block at
// K x K pixels, from its K x K coefficients of the lowest frequencies (K = 1: the DC, the
// block's mean; at K = 2 and 4 it also reads a few higher odd ones, which are dropped here: the
// picture comes a shade softer, 0.26 of 255 on average). So the arrays here keep those alone,
// 2 x K x K bytes a block, and only for a band of rows when the whole picture's would be too
// many (the picture is then read once per band); they lend libjpeg the few rows of whole blocks
// it works on at a time.
//
// A progressive JPEG's refinement scans add a bit to each coefficient already known not to be
// zero, and reading one needs to know which those are, for every coefficient of every block:
// with such scans, each block's 63 AC positions are kept as a bit each (8 bytes a block) for the
// whole picture. At an eighth nothing but the DC is needed: the AC scans are left out of the
// stream (partsWithout) and with them that need. Where that record of the whole picture would
// itself be too large, the refinement scans can be left out too, at the price of the last bit or
// two of each AC coefficient (JPEG.cpp decides).

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "kit/foundation/Data.h"
#include "kit/net/ReducedPicture.h"

namespace kit {

// Which coefficients a decoding keeps (JPEGMemory::keep).
struct KeptCoefficients {
  bool dcOnly = false;     // each block's DC alone (K = 1 for every component)
  bool nonzeroAC = false;  // which AC coefficients of every block are not zero: a refinement scan reads it
  int firstRow = 0;        // the iMCU rows whose K x K coefficients are kept: [firstRow, endRow)
  int endRow = INT_MAX;
};

// Takes over libjpeg's memory methods for one decompression: every allocation is counted in the
// ledger, and after keep() the coefficient arrays it asks for keep only what KeptCoefficients
// says. Made after jpeg_create_decompress; lives until jpeg_destroy_decompress (it is reached
// through cinfo->client_data).
class JPEGMemory {
 public:
  JPEGMemory(j_decompress_ptr cinfo, DecodeLedger& ledger);
  ~JPEGMemory();
  JPEGMemory(const JPEGMemory&) = delete;
  JPEGMemory& operator=(const JPEGMemory&) = delete;

  // From now on (before jpeg_start_decompress, with block smoothing off) the coefficient arrays
  // keep what `kept` says, K x K of a block being what libjpeg's scaled inverse DCT reads.
  void keep(const KeptCoefficients& kept) { kept_ = kept; }

  struct Store;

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
  Store* stores_ = nullptr;  // in the image pool, the last asked for first
  int storesAsked_ = 0;      // = the component the next one is for
  std::optional<KeptCoefficients> kept_;
};

// The size of the side of a component's block as libjpeg's inverse DCT draws it at the scale set
// (after jpeg_calc_output_dimensions or jpeg_start_decompress).
int scaledBlockSide(const jpeg_component_info& component);

// Scans of a progressive JPEG that a decoding may leave out: those that carry AC coefficients
// (spectral start above 0), or only those that refine AC coefficients already sent (successive
// approximation: their last bits).
enum class ScansLeftOut { none, ac, acRefinement };

// What the scans of a JPEG are, as far as its bytes can be followed: how many, and the bytes of
// the JPEG without those of each kind.
struct ScanSummary {
  int scans = 0;
  size_t bytes = 0;                // the whole JPEG
  size_t withoutAC = 0;            // without its AC scans
  size_t withoutACRefinement = 0;  // without its AC refinement scans
  bool acRefinement() const { return withoutACRefinement < bytes; }
};
// Nothing when it has more than `maxScans` scans.
std::optional<ScanSummary> summarizeScans(const Data& jpeg, int maxScans);

// The parts of the JPEG left when the scans `leftOut` names are taken out, in order, to be read
// in place one after the other; nothing when it has more than `maxScans` scans in all (so there
// are at most maxScans + 1 parts). Whatever it cannot follow is kept as it is, for libjpeg to
// judge.
struct BytePart {
  size_t from, to;
};
std::optional<std::vector<BytePart>> partsWithout(const Data& jpeg, ScansLeftOut leftOut, int maxScans);

}  // namespace kit
