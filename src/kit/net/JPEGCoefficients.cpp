#include "kit/net/JPEGCoefficients.h"

// clang-format off
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <utility>
#include <vector>

namespace kit {

int scaledBlockSide(const jpeg_component_info& component) {
#if JPEG_LIB_VERSION >= 70
  const int side = std::max(component.DCT_h_scaled_size, component.DCT_v_scaled_size);
#else
  const int side = component.DCT_scaled_size;
#endif
  return std::clamp(side, 1, DCTSIZE);
}

namespace {

// The natural (row by row) position in a block of each coefficient in the order a scan sends
// them (zigzag), as the JPEG standard lays it out.
constexpr uint8_t kZigzag[DCTSIZE2] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                       12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                       35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                       58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// What rows are lent for: to be written by a scan (the coefficients it sends, at the natural
// positions `sent`, for the first time or refined), or to be read to draw the picture.
struct Lending {
  bool writing = false;
  int scan = 0;  // libjpeg's number of the scan
  uint64_t sent = ~uint64_t(0);
  bool refining = false;
  friend bool operator==(const Lending&, const Lending&) = default;
};

// The natural positions of the zigzag positions [first, last], a bit each.
uint64_t positionsOf(int first, int last) {
  uint64_t positions = 0;
  for (int k = first; k <= last; ++k) positions |= uint64_t(1) << kZigzag[k];
  return positions;
}

// A bit for each coefficient of `block` that is not zero, at its natural position.
uint64_t nonzeroOf(const JCOEF* block) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  uint64_t zeros = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i + 8));
    const __m128i packed = _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
    zeros |= uint64_t(uint16_t(_mm_movemask_epi8(packed))) << (16 * i);
  }
  return ~zeros;
#else
  uint64_t set = 0;
  for (int k = 0; k < DCTSIZE2; ++k) set |= uint64_t(block[k] != 0) << k;
  return set;
#endif
}

}  // namespace

// A coefficient array of `rows` rows of `blocksPerRow` blocks that keeps the `side` x `side`
// coefficients of the lowest frequencies of each block of the rows [bandFirst, bandEnd) and,
// when `nonzero` is there, which AC coefficients of every block are not zero. It lends libjpeg
// up to `maxAccess` rows of whole blocks at a time, and takes back what it keeps of them when
// other rows (or the same for another scan) are asked for.
//
// Rows lent to a scan carry what it reads of the coefficients it sends: those kept, and a
// stand-in 1 wherever one that is not kept is known not to be zero (a refinement scan reads a
// bit for each of those and none for the others, and adds its bit away from zero, so the
// stand-in stays not zero). Rows of which nothing is kept are lent as they are, and what the
// scan writes into them is dropped. Rows lent to be drawn carry the kept coefficients alone.
struct JPEGMemory::Store {
  JDIMENSION blocksPerRow = 0;
  JDIMENSION rows = 0;
  JDIMENSION maxAccess = 0;
  int side = 1;
  JDIMENSION bandFirst = 0, bandEnd = 0;
  JCOEF* values = nullptr;      // (bandEnd - bandFirst) * blocksPerRow * side * side, once realized
  uint64_t* nonzero = nullptr;  // rows * blocksPerRow, bit k for the AC coefficient at natural position k
  bool keepsNonzero = false;
  JBLOCKARRAY window = nullptr;
  JDIMENSION windowRows = 0;  // rows the window has room for
  JDIMENSION first = 0;       // the rows lent: first ...
  JDIMENSION lent = 0;        // ... and how many
  Lending lentFor;
  bool written = false;
  Store* next = nullptr;

  size_t perBlock() const { return size_t(side) * size_t(side); }
  size_t valueCount() const { return size_t(bandEnd - bandFirst) * blocksPerRow * perBlock(); }
  JCOEF* valuesOf(JDIMENSION row) const {
    if (row < bandFirst || row >= bandEnd) return nullptr;
    return values + size_t(row - bandFirst) * blocksPerRow * perBlock();
  }

  void takeBack() {
    if (written && lentFor.writing) {
      const uint64_t sentAC = lentFor.sent & ~uint64_t(1);
      for (JDIMENSION r = 0; r < lent; ++r) {
        const JDIMENSION row = first + r;
        JCOEF* kept = valuesOf(row);
        uint64_t* bits = nonzero && sentAC ? nonzero + size_t(row) * blocksPerRow : nullptr;
        if (!kept && !bits) continue;
        for (JDIMENSION b = 0; b < blocksPerRow; ++b) {
          const JCOEF* block = window[r][b];
          if (bits) bits[b] = (bits[b] & ~sentAC) | (nonzeroOf(block) & sentAC);
          if (kept) {
            JCOEF* into = kept + size_t(b) * perBlock();
            for (int v = 0; v < side; ++v) {
              std::memcpy(into + v * side, block + v * DCTSIZE, size_t(side) * sizeof(JCOEF));
            }
          }
        }
      }
    }
    written = false;
    lent = 0;
  }

  void lend(JDIMENSION start, JDIMENSION count, const Lending& lending) {
    first = start;
    lent = count;
    lentFor = lending;
    for (JDIMENSION r = 0; r < count; ++r) {
      const JDIMENSION row = start + r;
      const JCOEF* kept = valuesOf(row);
      const uint64_t* bits =
          lending.writing && lending.refining && nonzero ? nonzero + size_t(row) * blocksPerRow : nullptr;
      // A scan's rows of which nothing is kept, or only which AC coefficients are not zero while
      // it sends none, are lent as they are: what it writes there is dropped.
      if (lending.writing && !kept && !(nonzero && (lending.sent & ~uint64_t(1)))) continue;
      std::memset(window[r], 0, size_t(blocksPerRow) * sizeof(JBLOCK));
      for (JDIMENSION b = 0; b < blocksPerRow; ++b) {
        JCOEF* block = window[r][b];
        if (bits) {
          for (uint64_t set = bits[b] & lending.sent; set != 0; set &= set - 1) block[std::countr_zero(set)] = 1;
        }
        if (kept) {
          const JCOEF* from = kept + size_t(b) * perBlock();
          for (int v = 0; v < side; ++v) {
            std::memcpy(block + v * DCTSIZE, from + v * side, size_t(side) * sizeof(JCOEF));
          }
        }
      }
    }
  }
};

JPEGMemory::JPEGMemory(j_decompress_ptr cinfo, DecodeLedger& ledger) : original_(*cinfo->mem), ledger_(ledger) {
  cinfo->client_data = this;
  jpeg_memory_mgr& methods = *cinfo->mem;
  methods.alloc_small = allocSmall;
  methods.alloc_large = allocLarge;
  methods.alloc_sarray = allocSampleRows;
  methods.alloc_barray = allocBlockRows;
  methods.request_virt_sarray = requestSampleArray;
  methods.request_virt_barray = requestBlockArray;
  methods.realize_virt_arrays = realizeArrays;
  methods.access_virt_barray = accessBlockArray;
  methods.free_pool = freePool;
}

// jpeg_destroy_decompress frees the pools without the memory methods: what they held is taken off
// the count here, after it.
JPEGMemory::~JPEGMemory() {
  for (size_t& bytes : poolBytes_) ledger_.remove(std::exchange(bytes, 0));
}

void JPEGMemory::count(int pool, size_t bytes) {
  if (pool >= 0 && pool < JPOOL_NUMPOOLS) poolBytes_[pool] += bytes;
  ledger_.add(bytes);
}

void* JPEGMemory::allocSmall(j_common_ptr cinfo, int pool, size_t size) {
  of(cinfo).count(pool, size);
  return of(cinfo).original_.alloc_small(cinfo, pool, size);
}

void* JPEGMemory::allocLarge(j_common_ptr cinfo, int pool, size_t size) {
  of(cinfo).count(pool, size);
  return of(cinfo).original_.alloc_large(cinfo, pool, size);
}

JSAMPARRAY JPEGMemory::allocSampleRows(j_common_ptr cinfo, int pool, JDIMENSION samplesPerRow, JDIMENSION rows) {
  of(cinfo).count(pool, size_t(rows) * (size_t(samplesPerRow) * sizeof(JSAMPLE) + sizeof(JSAMPROW)));
  return of(cinfo).original_.alloc_sarray(cinfo, pool, samplesPerRow, rows);
}

JBLOCKARRAY JPEGMemory::allocBlockRows(j_common_ptr cinfo, int pool, JDIMENSION blocksPerRow, JDIMENSION rows) {
  of(cinfo).count(pool, size_t(rows) * (size_t(blocksPerRow) * sizeof(JBLOCK) + sizeof(JBLOCKROW)));
  return of(cinfo).original_.alloc_barray(cinfo, pool, blocksPerRow, rows);
}

jvirt_sarray_ptr JPEGMemory::requestSampleArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION samplesPerRow,
                                                JDIMENSION rows, JDIMENSION maxAccess) {
  // libjpeg makes the whole array when it realizes it (it has no backing store): counted now.
  of(cinfo).count(pool, size_t(rows) * size_t(samplesPerRow) * sizeof(JSAMPLE));
  return of(cinfo).original_.request_virt_sarray(cinfo, pool, preZero, samplesPerRow, rows, maxAccess);
}

jvirt_barray_ptr JPEGMemory::requestBlockArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                               JDIMENSION rows, JDIMENSION maxAccess) {
  JPEGMemory& self = of(cinfo);
  if (!self.kept_) {
    self.count(pool, size_t(rows) * size_t(blocksPerRow) * sizeof(JBLOCK));
    return self.original_.request_virt_barray(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
  }
  // libjpeg asks for one array per component, in the components' order.
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (pool != JPOOL_IMAGE || !cinfo->is_decompressor || self.storesAsked_ >= decompress->num_components) {
    ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
  }
  const jpeg_component_info& component = decompress->comp_info[self.storesAsked_++];
  const KeptCoefficients& kept = *self.kept_;
  const auto rowsPerIMCU = JDIMENSION(std::max(component.v_samp_factor, 1));
  auto* store = static_cast<Store*>(allocSmall(cinfo, JPOOL_IMAGE, sizeof(Store)));
  *store = Store{};
  store->blocksPerRow = blocksPerRow;
  store->rows = rows;
  store->maxAccess = maxAccess;
  store->side = kept.dcOnly ? 1 : scaledBlockSide(component);
  store->bandFirst = std::min(rows, JDIMENSION(std::max(kept.firstRow, 0)) * rowsPerIMCU);
  store->bandEnd = kept.endRow >= int(rows) ? rows : std::min(rows, JDIMENSION(std::max(kept.endRow, 0)) * rowsPerIMCU);
  store->bandEnd = std::max(store->bandEnd, store->bandFirst);
  store->keepsNonzero = kept.nonzeroAC;
  store->next = self.stores_;
  self.stores_ = store;
  return reinterpret_cast<jvirt_barray_ptr>(store);
}

void JPEGMemory::realizeArrays(j_common_ptr cinfo) {
  JPEGMemory& self = of(cinfo);
  self.original_.realize_virt_arrays(cinfo);
  for (Store* store = self.stores_; store; store = store->next) {
    if (store->values) continue;
    const size_t valueBytes = std::max<size_t>(store->valueCount(), 1) * sizeof(JCOEF);
    store->values = static_cast<JCOEF*>(allocLarge(cinfo, JPOOL_IMAGE, valueBytes));
    std::memset(store->values, 0, valueBytes);
    if (store->keepsNonzero) {
      const size_t bitBytes = std::max<size_t>(size_t(store->rows) * store->blocksPerRow, 1) * sizeof(uint64_t);
      store->nonzero = static_cast<uint64_t*>(allocLarge(cinfo, JPOOL_IMAGE, bitBytes));
      std::memset(store->nonzero, 0, bitBytes);
    }
  }
}

JBLOCKARRAY JPEGMemory::accessBlockArray(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION startRow,
                                         JDIMENSION rows, boolean writable) {
  JPEGMemory& self = of(cinfo);
  if (!self.kept_) return self.original_.access_virt_barray(cinfo, handle, startRow, rows, writable);
  auto* store = reinterpret_cast<Store*>(handle);
  if (!store->values || rows == 0 || rows > store->maxAccess || startRow > store->rows ||
      rows > store->rows - startRow) {
    ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
  }
  Lending lending;
  if (writable) {
    // Rows are written while the scans are read: by the scan libjpeg is reading now.
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    lending.writing = true;
    lending.scan = decompress->input_scan_number;
    const int first = std::clamp(decompress->Ss, 0, DCTSIZE2 - 1);
    lending.sent = positionsOf(first, std::clamp(decompress->Se, first, DCTSIZE2 - 1));
    lending.refining = decompress->Ah > 0;
  }
  if (store->lent == 0 || startRow != store->first || rows > store->lent || !(lending == store->lentFor)) {
    store->takeBack();
    if (rows > store->windowRows) {
      store->window = allocBlockRows(cinfo, JPOOL_IMAGE, store->blocksPerRow, rows);
      store->windowRows = rows;
    }
    store->lend(startRow, rows, lending);
  }
  if (writable) store->written = true;
  return store->window;
}

void JPEGMemory::freePool(j_common_ptr cinfo, int pool) {
  JPEGMemory& self = of(cinfo);
  if (pool >= 0 && pool < JPOOL_NUMPOOLS) {
    self.ledger_.remove(std::exchange(self.poolBytes_[pool], 0));
    if (pool == JPOOL_IMAGE) {  // the stores lived in that pool
      self.stores_ = nullptr;
      self.storesAsked_ = 0;
    }
  }
  self.original_.free_pool(cinfo, pool);
}

namespace {

// Calls `segment(from, to, scan)` for each segment of the JPEG in order, `scan` pointing at a
// scan header's component count (its spectral selection and approximation follow the
// components) or nullptr for anything else; what cannot be followed is one last segment. False
// when it has more than `maxScans` scans.
template <typename Segment>
bool forEachSegment(const Data& jpeg, int maxScans, Segment&& segment) {
  const auto* b = reinterpret_cast<const uint8_t*>(jpeg.data());
  const size_t n = jpeg.size();
  int scans = 0;
  size_t at = std::min<size_t>(2, n);  // past the start of image
  segment(size_t(0), at, static_cast<const uint8_t*>(nullptr), size_t(0));
  while (at < n && b[at] == 0xff) {
    const size_t markerAt = at;
    while (at < n && b[at] == 0xff) ++at;  // fill bytes
    if (at >= n) {
      at = markerAt;
      break;
    }
    const uint8_t marker = b[at++];
    if (marker == 0xd9) {  // end of image
      segment(markerAt, at, nullptr, size_t(0));
      return true;
    }
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length of its own
      segment(markerAt, at, nullptr, size_t(0));
      continue;
    }
    if (at + 2 > n) {
      at = markerAt;
      break;
    }
    const size_t segmentEnd = at + ((size_t(b[at]) << 8) | b[at + 1]);
    if (segmentEnd < at + 2 || segmentEnd > n) {
      at = markerAt;
      break;
    }
    if (marker != 0xda) {
      segment(markerAt, segmentEnd, nullptr, size_t(0));
      at = segmentEnd;
      continue;
    }
    // A scan: its header, then entropy-coded data up to the next marker that is no restart.
    if (++scans > maxScans) return false;
    size_t dataEnd = segmentEnd;
    while (dataEnd + 1 < n) {
      if (b[dataEnd] != 0xff) {
        ++dataEnd;
        continue;
      }
      const uint8_t next = b[dataEnd + 1];
      if (next == 0x00 || (next >= 0xd0 && next <= 0xd7)) {
        dataEnd += 2;
      } else if (next == 0xff) {
        ++dataEnd;
      } else {
        break;
      }
    }
    if (dataEnd + 1 >= n) dataEnd = n;
    segment(markerAt, dataEnd, b + at + 2, segmentEnd - (at + 2));
    at = dataEnd;
  }
  if (at < n) segment(at, n, nullptr, size_t(0));
  return true;
}

// Of a scan header (from its component count on, `length` bytes): its spectral start and its
// successive approximation's high bit position; nothing when it is too short to say.
std::optional<std::pair<uint8_t, uint8_t>> selectionOf(const uint8_t* header, size_t length) {
  if (length < 1) return std::nullopt;
  const size_t at = 1 + 2 * size_t(header[0]);
  if (at + 2 >= length) return std::nullopt;
  return std::pair{header[at], uint8_t(header[at + 2] >> 4)};
}

// Whether a scan whose header is `scan` (`length` bytes) is one that `leftOut` names.
bool isLeftOut(const uint8_t* scan, size_t length, ScansLeftOut leftOut) {
  if (!scan || leftOut == ScansLeftOut::none) return false;
  const auto selection = selectionOf(scan, length);
  if (!selection || selection->first == 0) return false;
  return leftOut == ScansLeftOut::ac || selection->second > 0;
}

}  // namespace

std::optional<ScanSummary> summarizeScans(const Data& jpeg, int maxScans) {
  ScanSummary summary;
  summary.bytes = jpeg.size();
  summary.withoutAC = summary.withoutACRefinement = jpeg.size();
  const bool followed = forEachSegment(jpeg, maxScans, [&](size_t from, size_t to, const uint8_t* scan, size_t length) {
    if (!scan) return;
    ++summary.scans;
    if (isLeftOut(scan, length, ScansLeftOut::ac)) summary.withoutAC -= to - from;
    if (isLeftOut(scan, length, ScansLeftOut::acRefinement)) summary.withoutACRefinement -= to - from;
  });
  if (!followed) return std::nullopt;
  return summary;
}

std::optional<std::vector<BytePart>> partsWithout(const Data& jpeg, ScansLeftOut leftOut, int maxScans) {
  std::vector<BytePart> parts;
  const bool followed = forEachSegment(jpeg, maxScans, [&](size_t from, size_t to, const uint8_t* scan, size_t length) {
    if (isLeftOut(scan, length, leftOut)) return;
    if (!parts.empty() && parts.back().to == from) {
      parts.back().to = to;
    } else if (from < to) {
      parts.push_back({from, to});
    }
  });
  if (!followed) return std::nullopt;
  return parts;
}

}  // namespace kit
