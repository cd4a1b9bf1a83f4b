#include "kit/net/JPEG.h"

#include <turbojpeg.h>
// clang-format off
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <vector>

#include "kit/net/ImageDecoder.h"
#include "kit/net/JPEGCoefficients.h"
#include "kit/net/ReducedPicture.h"

namespace kit {
namespace {

struct HandleDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

}  // namespace

std::optional<Data> encodeJPEG(const Image& image, double quality) {
  if (image.isNamed() || image.width <= 0 || image.height <= 0) return std::nullopt;
  if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return std::nullopt;
  const double q = std::isnan(quality) ? 0.0 : std::clamp(quality, 0.0, 1.0);
  const int level = std::clamp(int(std::lround(q * 100.0)), 1, 100);
  Handle compressor(tjInitCompress());
  if (!compressor) return std::nullopt;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int failed = tjCompress2(compressor.get(), image.rgba.data(), image.width, 0, image.height, TJPF_RGBA, &out,
                                 &size, TJSAMP_420, level, TJFLAG_ACCURATEDCT);
  std::optional<Data> result;
  if (!failed && out) result = Data(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  return result;
}

namespace {

// libjpeg-turbo's own bound on a progressive JPEG's scans: thousands of near-empty scans would
// keep the decoder busy for minutes.
constexpr int kMaxScans = 500;

// A reading of the picture for a band of rows reads its scans again, at the cost of the first: a
// plan that would read more than kMaxBytesRead in all (beyond a single reading), or read the
// picture more than kMaxReadings times, is passed over for a cheaper one; the last resort (an
// eighth) takes larger bands rather than more readings.
constexpr size_t kMaxBytesRead = 6 * 1024 * 1024;
constexpr int kMaxReadings = 8;

// libjpeg ends a decoding by an error (or, here, a warning: damaged or missing data) by jumping
// back to the function that started it; nothing is printed.
struct ErrorJump {
  jpeg_error_mgr manager;  // first: libjpeg sees only this
  jmp_buf jump;
};

[[noreturn]] void stopDecoding(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1); }

void onMessage(j_common_ptr cinfo, int level) {
  if (level < 0) stopDecoding(cinfo);  // a warning: the picture is damaged or cut off
}

void printNothing(j_common_ptr) {}

void limitScans(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    stopDecoding(cinfo);
  }
}

// libjpeg's source for a JPEG read without some of its scans: the parts of its bytes that are
// kept, read in place one after the other (nothing is copied).
struct PartsSource {
  jpeg_source_mgr manager{};  // first: libjpeg sees only this
  const Data* bytes = nullptr;
  const std::vector<BytePart>* parts = nullptr;
  size_t next = 0;
};

void startParts(j_decompress_ptr) {}
void endParts(j_decompress_ptr) {}

boolean nextPart(j_decompress_ptr cinfo) {
  auto& source = *reinterpret_cast<PartsSource*>(cinfo->src);
  while (source.next < source.parts->size()) {
    const BytePart part = (*source.parts)[source.next++];
    if (part.to > part.from) {
      source.manager.next_input_byte = reinterpret_cast<const JOCTET*>(source.bytes->data()) + part.from;
      source.manager.bytes_in_buffer = part.to - part.from;
      return TRUE;
    }
  }
  // Past the end: as jpeg_mem_src does, a warning (which ends the decoding here) and an end.
  WARNMS(cinfo, JWRN_JPEG_EOF);
  static const JOCTET kEnd[] = {0xff, JPEG_EOI};
  source.manager.next_input_byte = kEnd;
  source.manager.bytes_in_buffer = sizeof kEnd;
  return TRUE;
}

void skipParts(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr& manager = *cinfo->src;
  while (size_t(count) > manager.bytes_in_buffer) {
    count -= long(manager.bytes_in_buffer);
    nextPart(cinfo);
  }
  manager.next_input_byte += count;
  manager.bytes_in_buffer -= size_t(count);
}

// One reading of a JPEG by libjpeg.
struct JPEGDecoding {
  explicit JPEGDecoding(DecodeLedger& counted) : ledger(counted) {
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = stopDecoding;
    errors.manager.emit_message = onMessage;
    errors.manager.output_message = printNothing;
    progress.progress_monitor = limitScans;
  }
  ~JPEGDecoding() {
    jpeg_destroy_decompress(&cinfo);
    ledger.remove(row.size());
  }
  JPEGDecoding(const JPEGDecoding&) = delete;
  JPEGDecoding& operator=(const JPEGDecoding&) = delete;

  jpeg_decompress_struct cinfo{};
  ErrorJump errors{};
  jpeg_progress_mgr progress{};
  DecodeLedger& ledger;
  std::optional<JPEGMemory> memory;
  PartsSource parts;
  std::vector<uint8_t> row;
};

// How a JPEG is drawn: at `eighths` / 8 of its size, and, for one of several scans shown small,
// with only the coefficients that scale needs, from the JPEG without the scans `leftOut`, a
// band of `rowsPerReading` iMCU rows (rows of blocks) at a time.
struct Plan {
  int64_t width = 0, height = 0;
  int eighths = 8;
  bool keep = false;
  KeptCoefficients kept;
  ScansLeftOut leftOut = ScansLeftOut::none;
  int iMCURows = 0;
  int rowsPerReading = 0;
  int readings = 1;
};

// Starts a reading of `bytes` (of its `parts` alone when there are some): libjpeg's memory
// counted, the header read.
void startReading(JPEGDecoding& d, const Data& bytes, const std::vector<BytePart>* parts = nullptr) {
  jpeg_create_decompress(&d.cinfo);
  d.memory.emplace(&d.cinfo, d.ledger);
  d.cinfo.progress = &d.progress;
  if (parts) {
    d.parts.bytes = &bytes;
    d.parts.parts = parts;
    d.parts.next = 0;
    d.parts.manager.next_input_byte = nullptr;
    d.parts.manager.bytes_in_buffer = 0;
    d.parts.manager.init_source = startParts;
    d.parts.manager.fill_input_buffer = nextPart;
    d.parts.manager.skip_input_data = skipParts;
    d.parts.manager.resync_to_restart = jpeg_resync_to_restart;
    d.parts.manager.term_source = endParts;
    d.cinfo.src = &d.parts.manager;
  } else {
    jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
  jpeg_read_header(&d.cinfo, TRUE);
}

// Whether the JPEG whose header `d` has read can be drawn at p.eighths from the scans `leftOut`
// leaves within kBandBytes (with kMaxBytesRead); if so, p says how. `last`: the last resort,
// taken whatever it holds.
bool fits(JPEGDecoding& d, const ScanSummary& scans, ScansLeftOut leftOut, bool last, Plan& p) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  p.leftOut = leftOut;
  p.kept = {};
  p.kept.dcOnly = leftOut == ScansLeftOut::ac;
  p.kept.nonzeroAC = leftOut == ScansLeftOut::none && cinfo.progressive_mode && scans.acRefinement();
  const size_t read = leftOut == ScansLeftOut::ac             ? scans.withoutAC
                      : leftOut == ScansLeftOut::acRefinement ? scans.withoutACRefinement
                                                              : scans.bytes;
  cinfo.scale_num = unsigned(p.eighths);
  cinfo.scale_denom = 8;
  jpeg_calc_output_dimensions(&cinfo);
  size_t fixed = 0, perRow = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& component = cinfo.comp_info[c];
    const size_t h = size_t(std::max(component.h_samp_factor, 1)), v = size_t(std::max(component.v_samp_factor, 1));
    const size_t blocksPerRow = (size_t(component.width_in_blocks) + h - 1) / h * h;
    const size_t side = p.kept.dcOnly ? 1 : size_t(scaledBlockSide(component));
    fixed += blocksPerRow * v * sizeof(JBLOCK);  // the rows lent
    if (p.kept.nonzeroAC) fixed += blocksPerRow * v * size_t(p.iMCURows) * sizeof(uint64_t);
    perRow += blocksPerRow * v * side * side * sizeof(JCOEF);
  }
  const size_t rows = kBandBytes > fixed ? (kBandBytes - fixed) / std::max<size_t>(perRow, 1) : 0;
  if (rows >= size_t(p.iMCURows)) {
    p.rowsPerReading = p.iMCURows;
    p.readings = 1;
    return true;
  }
  // A band is drawn from its own rows and the row above and below it (the colour of a picture
  // sampled at half its height is drawn from the rows around it).
  p.rowsPerReading = rows > 2 ? int(rows - 2) : 1;
  if (last) p.rowsPerReading = std::max(p.rowsPerReading, (p.iMCURows + kMaxReadings - 1) / kMaxReadings);
  p.readings = (p.iMCURows + p.rowsPerReading - 1) / p.rowsPerReading;
  return last || (rows > 2 && p.readings <= kMaxReadings && size_t(p.readings) * read <= kMaxBytesRead);
}

// The plan for the JPEG whose header `d` has read, shown in a square of `shownSide` (0: whole);
// false for a JPEG of too many scans. The scale is the smallest of 1/8, 1/4, 1/2 and 1 whose
// picture still covers the square. A JPEG of several scans too large to hold all its
// coefficients within kBandBytes keeps only those of that scale (fits()); when they do not fit,
// the same scale is tried without the refinement scans, then the next smaller scale: at an
// eighth a progressive JPEG needs its DC scans alone.
bool plan(JPEGDecoding& d, const Data& jpeg, int shownSide, Plan& p) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  p.width = cinfo.image_width;
  p.height = cinfo.image_height;
  const int64_t shorter = std::min(p.width, p.height);
  p.eighths = 8;
  if (shownSide > 0) {
    for (int eighths : {1, 2, 4}) {
      if ((shorter * eighths + 7) / 8 >= shownSide) {
        p.eighths = eighths;
        break;
      }
    }
  }
  p.iMCURows = int(cinfo.total_iMCU_rows);
  p.rowsPerReading = p.iMCURows;
  // A picture whose every coefficient fits kBandBytes is decoded as libjpeg decodes it.
  size_t whole = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& component = cinfo.comp_info[c];
    whole += size_t(component.width_in_blocks) * size_t(component.height_in_blocks) * sizeof(JBLOCK);
  }
  p.keep = shownSide > 0 && jpeg_has_multiple_scans(&cinfo) && whole > kBandBytes;
  if (!p.keep) return true;
  const auto scans = summarizeScans(jpeg, kMaxScans);
  if (!scans) return false;  // too many scans: refused, as libjpeg would refuse them
  const bool progressive = cinfo.progressive_mode;
  for (;; p.eighths /= 2) {
    if (p.eighths == 1) return fits(d, *scans, progressive ? ScansLeftOut::ac : ScansLeftOut::none, true, p);
    if (fits(d, *scans, ScansLeftOut::none, false, p)) return true;
    if (progressive && scans->acRefinement() && fits(d, *scans, ScansLeftOut::acRefinement, false, p)) return true;
  }
}

// Reads the header of `jpeg` and plans its drawing; false when it is damaged or larger than
// pictureSizeAllowed(). libjpeg jumps back here on an error: this function makes no object of
// its own that would need its destructor, only members of `d` and `p`, which its caller ends.
bool readHeader(JPEGDecoding& d, const Data& jpeg, int shownSide, Plan& p) {
  if (setjmp(d.errors.jump)) return false;
  startReading(d, jpeg);
  // Refused by the header's size before anything is allocated for the pixels.
  if (!pictureSizeAllowed(d.cinfo.image_width, d.cinfo.image_height)) return false;
  return plan(d, jpeg, shownSide, p);
}

// Draws the rows of iMCU rows [first, end) of `jpeg` (of its `parts` alone when there are some)
// into `picture`, by plan `p`, reading it again unless `headerRead` (the reading that planned
// goes on when it is the only one); false when it is damaged or cut off, or is not the picture
// the plan was made for. libjpeg jumps back here on an error (see readHeader).
bool drawBand(JPEGDecoding& d, bool headerRead, const Data& jpeg, const std::vector<BytePart>* parts, const Plan& p,
              int first, int end, ReducedPicture& picture) {
  if (setjmp(d.errors.jump)) return false;
  if (!headerRead) {
    startReading(d, jpeg, parts);
    if (int64_t(d.cinfo.image_width) != p.width || int64_t(d.cinfo.image_height) != p.height) return false;
    if (p.leftOut != ScansLeftOut::none && !d.cinfo.progressive_mode) return false;
  }
  d.cinfo.out_color_space = JCS_EXT_RGBA;
  d.cinfo.scale_num = unsigned(p.eighths);
  d.cinfo.scale_denom = 8;
  d.cinfo.dct_method = JDCT_ISLOW;
  if (p.keep) {
    // Smoothing would guess the coefficients left out, from rows that are not lent.
    d.cinfo.do_block_smoothing = FALSE;
    KeptCoefficients kept = p.kept;
    if (p.readings > 1) {
      kept.firstRow = std::max(first - 1, 0);
      kept.endRow = end + 1;
    }
    d.memory->keep(kept);
  }
  jpeg_start_decompress(&d.cinfo);
  const int width = int(d.cinfo.output_width), height = int(d.cinfo.output_height);
  if (d.cinfo.output_components != 4 || width != picture.arriving().width || height != picture.arriving().height) {
    return false;
  }
  const int rowsPerIMCU = d.cinfo.max_v_samp_factor * d.cinfo.min_DCT_scaled_size;
  const int fromRow = std::min(height, first * rowsPerIMCU);
  const int toRow = end >= p.iMCURows ? height : std::min(height, end * rowsPerIMCU);
  d.row.resize(size_t(width) * 4);
  d.ledger.add(d.row.size());
  // The rows above the band are passed over undrawn: their coefficients were not kept.
  if (fromRow > 0 && jpeg_skip_scanlines(&d.cinfo, JDIMENSION(fromRow)) != JDIMENSION(fromRow)) return false;
  while (int(d.cinfo.output_scanline) < toRow) {
    const int y = int(d.cinfo.output_scanline);
    JSAMPROW rows[] = {d.row.data()};
    if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) return false;
    picture.add(y, 0, 1, width, d.row.data());
  }
  if (toRow == height) jpeg_finish_decompress(&d.cinfo);
  return true;
}

}  // namespace

std::shared_ptr<Image> decodeJPEG(const Data& jpeg, int shownSide, DecodeMemory* memory) {
  if (jpeg.empty()) return nullptr;
  DecodeLedger ledger;
  int band = 0;  // = the readings that drew
  auto done = [&](std::shared_ptr<Image> image) {
    if (memory) *memory = {ledger.peak(), band};
    return image;
  };
  Plan p;
  auto header = std::make_unique<JPEGDecoding>(ledger);
  if (!readHeader(*header, jpeg, shownSide, p)) return done(nullptr);
  // A progressive JPEG may be read without some of its scans (plan()); the reading that planned
  // goes on to draw a picture read once and whole.
  std::optional<std::vector<BytePart>> parts;
  if (p.leftOut != ScansLeftOut::none) {
    parts = partsWithout(jpeg, p.leftOut, kMaxScans);
    if (!parts) return done(nullptr);
    ledger.add(parts->size() * sizeof(BytePart));
  }
  if (p.readings > 1 || parts) header.reset();
  std::shared_ptr<Image> image;
  {
    ReducedPicture picture({int(p.width), int(p.height)}, p.eighths, shownSize(p.width, p.height, shownSide), true,
                           ledger);
    bool drawn = true;
    for (; drawn && band < p.readings; ++band) {
      const int first = band * p.rowsPerReading;
      const int end = p.readings == 1 ? p.iMCURows : std::min(p.iMCURows, first + p.rowsPerReading);
      const bool headerRead = header != nullptr;
      std::unique_ptr<JPEGDecoding> reading = headerRead ? std::move(header) : std::make_unique<JPEGDecoding>(ledger);
      drawn = drawBand(*reading, headerRead, jpeg, parts ? &*parts : nullptr, p, first, end, picture);
    }
    if (drawn) image = picture.finish();
  }
  if (parts) ledger.remove(parts->size() * sizeof(BytePart));
  return done(image);
}

}  // namespace kit
