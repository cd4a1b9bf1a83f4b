/*
 * Makes libjpeg's coefficient arrays hold only each block's DC, and strips the AC scans from a
 * JPEG's bytes. The constructor swaps its own functions into cinfo->mem, and each of them counts
 * bytes in the ledger before handing the work to the saved libjpeg methods. Once keepDCOnly() is
 * set, block arrays become DCArray handles. Their stores are allocated in realizeArrays, and
 * accessBlockArray lends them out as windows. freePool hands the counted bytes back to the ledger
 * and drops the handles along with the image pool.
 */
#include "kit/net/JPEGEighth.h"

// clang-format off
#include <jerror.h>
// clang-format on

#include <cstring>
#include <utility>
#include <vector>

namespace kit {

// A coefficient array of `rows` rows of `blocksPerRow` blocks that keeps each block's DC
// coefficient, and lends libjpeg up to `maxAccess` rows of whole blocks at a time: their DC
// from the store, the rest zero; the DCs are taken back when other rows are asked for.
struct JPEGMemory::DCArray {
  JDIMENSION blocksPerRow;
  JDIMENSION rows;
  JDIMENSION maxAccess;
  JCOEF* dc = nullptr;  // rows * blocksPerRow, once realized
  // Rows of whole blocks from the image pool that are handed to libjpeg. A new, larger window is
  // allocated only when more rows than windowRows are asked for.
  JBLOCKARRAY window = nullptr;
  JDIMENSION windowRows = 0;  // rows the window has room for
  JDIMENSION first = 0;       // the rows lent: first ...
  JDIMENSION lent = 0;        // ... and how many
  // Set by any writable access, so takeBack copies DCs back only when libjpeg may have changed
  // them.
  bool written = false;
  DCArray* next = nullptr;

  // Afterwards nothing is lent, so the next access always calls lend again.
  void takeBack() {
    if (written) {
      for (JDIMENSION r = 0; r < lent; ++r) {
        JCOEF* store = dc + size_t(first + r) * blocksPerRow;
        for (JDIMENSION b = 0; b < blocksPerRow; ++b) store[b] = window[r][b][0];
      }
    }
    written = false;
    lent = 0;
  }

  // Zeroing each row first leaves every AC coefficient at 0. Needs count <= windowRows.
  void lend(JDIMENSION start, JDIMENSION count) {
    for (JDIMENSION r = 0; r < count; ++r) {
      std::memset(window[r], 0, size_t(blocksPerRow) * sizeof(JBLOCK));
      const JCOEF* store = dc + size_t(start + r) * blocksPerRow;
      for (JDIMENSION b = 0; b < blocksPerRow; ++b) window[r][b][0] = store[b];
    }
    first = start;
    lent = count;
  }
};

// The methods are copied before they are overridden, so each override can still forward to
// libjpeg's own.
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

// A pool id out of range is still counted in the ledger, but freePool never takes it back out.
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
  // The row pointers count as well, so 4 rows of 100 samples come to 4 * (100 + 8) bytes with
  // 8-byte pointers.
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
  // Handles from libjpeg pass through only while dcOnly_ is false, so keepDCOnly must come before
  // the first block array is asked for.
  if (!self.dcOnly_) {
    self.count(pool, size_t(rows) * size_t(blocksPerRow) * sizeof(JBLOCK));
    return self.original_.request_virt_barray(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
  }
  // Only the image pool is allowed, because freePool drops dcArrays_ when that pool is freed.
  if (pool != JPOOL_IMAGE) ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
  // The struct itself is counted and freed with the pool. The handle is opaque to libjpeg and only
  // accessBlockArray reads it.
  auto* array = static_cast<DCArray*>(allocSmall(cinfo, JPOOL_IMAGE, sizeof(DCArray)));
  *array = DCArray{blocksPerRow, rows, maxAccess};
  array->next = self.dcArrays_;
  self.dcArrays_ = array;
  return reinterpret_cast<jvirt_barray_ptr>(array);
}

void JPEGMemory::realizeArrays(j_common_ptr cinfo) {
  JPEGMemory& self = of(cinfo);
  // Arrays that already have a store are skipped, so a second call allocates nothing new for them.
  self.original_.realize_virt_arrays(cinfo);
  for (DCArray* array = self.dcArrays_; array; array = array->next) {
    if (array->dc) continue;
    const size_t bytes = size_t(array->rows) * size_t(array->blocksPerRow) * sizeof(JCOEF);
    array->dc = static_cast<JCOEF*>(allocLarge(cinfo, JPOOL_IMAGE, bytes));
    // A block never written reads back with DC 0. For example, 1024 x 768 blocks take 1.5 MiB
    // here.
    std::memset(array->dc, 0, bytes);
  }
}

JBLOCKARRAY JPEGMemory::accessBlockArray(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION startRow,
                                         JDIMENSION rows, boolean writable) {
  JPEGMemory& self = of(cinfo);
  if (!self.dcOnly_) return self.original_.access_virt_barray(cinfo, handle, startRow, rows, writable);
  auto* array = reinterpret_cast<DCArray*>(handle);
  // Comparing against rows - startRow avoids overflow. With 10 rows, startRow 8 and 3 rows, 3 > 2
  // raises the error.
  if (!array->dc || rows == 0 || rows > array->maxAccess || startRow > array->rows || rows > array->rows - startRow) {
    ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
  }
  // When the start is the same and no more rows are wanted, the current lending is reused without
  // a copy.
  if (array->lent == 0 || startRow != array->first || rows > array->lent) {
    array->takeBack();
    if (rows > array->windowRows) {
      array->window = allocBlockRows(cinfo, JPOOL_IMAGE, array->blocksPerRow, rows);
      array->windowRows = rows;
    }
    array->lend(startRow, rows);
  }
  if (writable) array->written = true;
  return array->window;
}

void JPEGMemory::freePool(j_common_ptr cinfo, int pool) {
  JPEGMemory& self = of(cinfo);
  if (pool >= 0 && pool < JPOOL_NUMPOOLS) {
    self.ledger_.remove(std::exchange(self.poolBytes_[pool], 0));
    // The bytes counted for the pool go back to the ledger.
    if (pool == JPOOL_IMAGE) self.dcArrays_ = nullptr;  // they lived in that pool
  }
  self.original_.free_pool(cinfo, pool);
}

// Each kept [from, to) range that begins where the last one ended is merged into it, so the output
// is built with few appends.
std::optional<Data> withoutACScans(const Data& jpeg, int maxScans) {
  const auto* b = reinterpret_cast<const uint8_t*>(jpeg.data());
  const size_t n = jpeg.size();
  std::vector<std::pair<size_t, size_t>> kept;  // [from, to) ranges of the bytes kept
  auto keep = [&](size_t from, size_t to) {
    if (!kept.empty() && kept.back().second == from) {
      kept.back().second = to;
    } else if (from < to) {
      kept.emplace_back(from, to);
    }
  };
  int scans = 0;
  // The first two bytes are kept as they are, without being checked as a start of image.
  size_t at = 2;  // past the start of image
  keep(0, std::min<size_t>(2, n));
  bool ended = false;
  // The walk stops at the first byte that is not 0xff, and everything from there is kept by the
  // last keep.
  while (at < n && b[at] == 0xff) {
    size_t markerAt = at;
    while (at < n && b[at] == 0xff) ++at;  // fill bytes
    if (at >= n) break;
    const uint8_t marker = b[at++];
    if (marker == 0xd9) {  // end of image
      keep(markerAt, at);
      ended = true;
      break;
    }
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length of its own
      keep(markerAt, at);
      continue;
    }
    // On a length that is short or runs out of range, at goes back to the marker, so everything
    // from it is kept unchanged.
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
      keep(markerAt, segmentEnd);
      at = segmentEnd;
      continue;
    }
    // A scan: its header, then entropy-coded data up to the next marker that is no restart.
    if (++scans > maxScans) return std::nullopt;
    // The spectral start comes after the count byte and two bytes per component. With 3 components
    // it is at at + 9.
    const size_t components = at + 2 < segmentEnd ? b[at + 2] : 0;
    const size_t spectralStartAt = at + 3 + 2 * components;
    size_t dataEnd = segmentEnd;
    while (dataEnd + 1 < n) {
      if (b[dataEnd] != 0xff) {
        ++dataEnd;
        continue;
      }
      const uint8_t next = b[dataEnd + 1];
      // Stuffed 0xff00 bytes and restart markers belong to the scan's data.
      if (next == 0x00 || (next >= 0xd0 && next <= 0xd7)) {
        dataEnd += 2;
      } else if (next == 0xff) {
        ++dataEnd;
      } else {
        break;
      }
    }
    if (dataEnd + 1 >= n) dataEnd = n;
    const bool acScan = spectralStartAt < segmentEnd && b[spectralStartAt] > 0;
    // A header too short to give a spectral start counts as not AC, so that scan is kept.
    if (!acScan) keep(markerAt, dataEnd);
    at = dataEnd;
  }
  if (!ended) keep(at, n);
  size_t size = 0;
  for (const auto& [from, to] : kept) size += to - from;
  Data out;
  out.reserve(size);
  for (const auto& [from, to] : kept) out.append(jpeg.data() + from, to - from);
  return out;
}

}  // namespace kit
