#include "kit/net/JPEG.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <vector>

#include "kit/net/ImageDecoder.h"
#include "kit/net/JPEGEighth.h"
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

// libjpeg ends a decoding by an error (or, here, a warning: damaged or missing data) by jumping
// back to decodeRows; nothing is printed.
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

struct JPEGDecoding {
  JPEGDecoding() {
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = stopDecoding;
    errors.manager.emit_message = onMessage;
    errors.manager.output_message = printNothing;
    progress.progress_monitor = limitScans;
  }
  ~JPEGDecoding() {
    jpeg_destroy_decompress(&cinfo);
    ledger.remove(row.size() + eighth.size());
  }
  JPEGDecoding(const JPEGDecoding&) = delete;
  JPEGDecoding& operator=(const JPEGDecoding&) = delete;

  jpeg_decompress_struct cinfo{};
  ErrorJump errors{};
  jpeg_progress_mgr progress{};
  DecodeLedger ledger;
  std::optional<JPEGMemory> memory;
  Data eighth;  // the stream without its AC scans, for a progressive JPEG decoded at an eighth
  std::unique_ptr<ReducedPicture> picture;
  std::vector<uint8_t> row;
};

// Decodes `jpeg` into d.picture, reduced for `shownSide` as its rows come; false when it is
// damaged, cut off, too large or of too many scans. libjpeg jumps back here on an error: this
// function makes no object of its own that would need its destructor, only members of `d`,
// which its caller ends.
bool decodeRows(JPEGDecoding& d, const Data& jpeg, int shownSide) {
  if (setjmp(d.errors.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.memory.emplace(&d.cinfo, d.ledger);
  d.cinfo.progress = &d.progress;
  jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&d.cinfo, TRUE);
  // Refused by the header's size before anything is allocated for the pixels.
  const int64_t width = d.cinfo.image_width, height = d.cinfo.image_height;
  if (!pictureSizeAllowed(width, height)) return false;
  const int factor = reductionFor(width, height, shownSide);
  const int scale = std::min(factor, 8);
  if (scale == 8 && jpeg_has_multiple_scans(&d.cinfo)) {
    // Only each block's mean is drawn (JPEGEighth.h): neither the AC scans nor room for them.
    d.memory->keepDCOnly();
    d.cinfo.do_block_smoothing = FALSE;  // it would guess the AC coefficients left out
    if (d.cinfo.progressive_mode) {
      if (auto eighth = withoutACScans(jpeg, kMaxScans)) {
        d.eighth = std::move(*eighth);
      } else {
        return false;
      }
      d.ledger.add(d.eighth.size());
      jpeg_abort_decompress(&d.cinfo);
      jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char*>(d.eighth.data()), d.eighth.size());
      jpeg_read_header(&d.cinfo, TRUE);
      // The same picture, as far as its header goes, or none.
      if (!d.cinfo.progressive_mode || int64_t(d.cinfo.image_width) != width ||
          int64_t(d.cinfo.image_height) != height) {
        return false;
      }
      d.cinfo.do_block_smoothing = FALSE;
    }
  }
  d.cinfo.out_color_space = JCS_EXT_RGBA;
  d.cinfo.scale_num = 1;
  d.cinfo.scale_denom = unsigned(scale);
  d.cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&d.cinfo);
  if (d.cinfo.output_components != 4) return false;
  const int outWidth = int(d.cinfo.output_width), outHeight = int(d.cinfo.output_height);
  d.picture = std::make_unique<ReducedPicture>(outWidth, outHeight, factor / scale, true, d.ledger);
  d.row.resize(size_t(outWidth) * 4);
  d.ledger.add(d.row.size());
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    const int y = int(d.cinfo.output_scanline);
    JSAMPROW rows[] = {d.row.data()};
    if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) return false;
    d.picture->add(y, 0, 1, outWidth, d.row.data());
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

}  // namespace

std::shared_ptr<Image> decodeJPEG(const Data& jpeg, int shownSide, DecodeMemory* memory) {
  if (jpeg.empty()) return nullptr;
  std::shared_ptr<Image> image;
  JPEGDecoding decoding;
  if (decodeRows(decoding, jpeg, shownSide)) image = decoding.picture->finish();
  if (memory) memory->peakBytes = decoding.ledger.peak();
  return image;
}

}  // namespace kit
