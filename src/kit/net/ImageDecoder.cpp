#include "kit/net/ImageDecoder.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "kit/net/JPEG.h"
#include "kit/net/ReducedPicture.h"

namespace kit {
namespace {

constexpr std::string_view kPNGSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::string_view kJPEGStart{"\xff\xd8\xff", 3};

// Every block libpng (and zlib through it) allocates is counted: the size is kept in front of it.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

png_voidp countedMalloc(png_structp png, png_alloc_size_t size) {
  if (size > SIZE_MAX - kBlockHeader) return nullptr;
  auto* block = static_cast<char*>(std::malloc(size + kBlockHeader));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  static_cast<DecodeLedger*>(png_get_mem_ptr(png))->add(size);
  return block + kBlockHeader;
}

void countedFree(png_structp png, png_voidp pointer) {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - kBlockHeader;
  png_alloc_size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  static_cast<DecodeLedger*>(png_get_mem_ptr(png))->remove(size);
  std::free(block);
}

// A damaged picture is no picture: nothing is printed, libpng jumps back to readRows.
[[noreturn]] void stopReading(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// One reading of a PNG by libpng.
struct PNGDecoding {
  PNGDecoding(const Data& file, DecodeLedger& counted) : bytes(file), ledger(counted) {
    png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, stopReading, ignoreWarning, &ledger, countedMalloc,
                                   countedFree);
    if (png) info = png_create_info_struct(png);
  }
  ~PNGDecoding() {
    ledger.remove(row.size());
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
  PNGDecoding(const PNGDecoding&) = delete;
  PNGDecoding& operator=(const PNGDecoding&) = delete;

  const Data& bytes;
  size_t at = 8;  // past the signature, which the caller checked
  DecodeLedger& ledger;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<uint8_t> row;
};

// What the readings of a PNG share: the picture reduced as it comes, and, for an interlaced one
// whose sums do not fit one band, which band of the picture's rows each reading adds up.
struct PNGPicture {
  std::unique_ptr<ReducedPicture> picture;
  int band = 0;
  int bands = 1;
  png_uint_32 width = 0, height = 0;
  int interlace = 0;
};

void readBytes(png_structp png, png_bytep into, png_size_t length) {
  auto& d = *static_cast<PNGDecoding*>(png_get_io_ptr(png));
  if (d.bytes.size() - d.at < length) png_error(png, "cut off");
  std::memcpy(into, d.bytes.data() + d.at, length);
  d.at += length;
}

// Reads the rows of the PNG into p.picture (made at the first reading), reduced for `shownSide`
// as they are read; false when the PNG is damaged, cut off or too large. libpng jumps back here
// on an error: this function makes no object of its own that would need its destructor, only
// members of `d` and `p`, which its caller ends.
bool readRows(PNGDecoding& d, int shownSide, PNGPicture& p) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_read_fn(d.png, &d, readBytes);
  png_set_sig_bytes(d.png, 8);
  // Refused by the header's size before libpng allocates a row.
  png_set_user_limits(d.png, png_uint_32(kMaxPictureSide), png_uint_32(kMaxPictureSide));
  // Only the chunks that say how the pixels look are read; text, time, unknown chunks and the
  // like are passed over unread (a few kilobytes of compressed text can unpack to megabytes).
  static constexpr png_byte kChunksUsed[] = {'c', 'H',  'R', 'M', '\0', 'g', 'A',  'M', 'A', '\0', 'i', 'C', 'C',
                                             'P', '\0', 's', 'B', 'I',  'T', '\0', 's', 'R', 'G',  'B', '\0'};
  png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_AS_DEFAULT, kChunksUsed, int(sizeof kChunksUsed / 5));
  png_read_info(d.png, d.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(d.png, d.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  if (!pictureSizeAllowed(width, height)) return false;

  // Any kind of PNG to 8-bit RGBA, in sRGB, as libpng's whole-picture reader gives it: that
  // reader takes 16-bit samples that name no gamma for linear ones.
  const bool namesGamma = png_get_valid(d.png, d.info, PNG_INFO_gAMA | PNG_INFO_sRGB | PNG_INFO_iCCP) != 0;
  if (depth == 16 && !namesGamma) png_set_gamma(d.png, PNG_DEFAULT_sRGB, PNG_GAMMA_LINEAR);
  png_set_alpha_mode(d.png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
  const bool transparency = png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
  if (transparency) png_set_tRNS_to_alpha(d.png);
  if (depth == 16) png_set_scale_16(d.png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d.png);
  if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) png_set_add_alpha(d.png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(d.png, d.info);
  if (png_get_rowbytes(d.png, d.info) != size_t(width) * 4) return false;

  if (!p.picture) {
    p.width = width;
    p.height = height;
    p.interlace = interlace;
    p.picture =
        std::make_unique<ReducedPicture>(PixelSize{int(width), int(height)}, 8, shownSize(width, height, shownSide),
                                         interlace == PNG_INTERLACE_NONE, d.ledger);
    if (interlace != PNG_INTERLACE_NONE) {
      const int rows = p.picture->rowsPerBand();
      p.bands = (p.picture->size().height + rows - 1) / rows;
    }
  } else if (width != p.width || height != p.height || interlace != p.interlace) {
    return false;
  }
  ReducedPicture& picture = *p.picture;
  d.row.resize(size_t(width) * 4);
  d.ledger.add(d.row.size());
  if (interlace == PNG_INTERLACE_NONE) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(d.png, d.row.data(), nullptr);
      picture.add(int(y), 0, 1, int(width), d.row.data());
    }
  } else {
    // Without libpng's own interlace handling, which needs the whole picture, each pass comes as
    // the small picture it is: its pixels are added where they belong, to the sums of the rows
    // of this reading's band. Once the last pass is below the band, nothing more of this reading
    // counts: the rest is left to the reading of the last band, which reads the PNG to its end.
    const int rows = picture.rowsPerBand();
    picture.setBand(p.band * rows, (p.band + 1) * rows);
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
      const png_uint_32 columns = PNG_PASS_COLS(width, pass), passRows = PNG_PASS_ROWS(height, pass);
      if (columns == 0 || passRows == 0) continue;
      for (png_uint_32 r = 0; r < passRows; ++r) {
        const int y = int(PNG_ROW_FROM_PASS_ROW(r, pass));
        if (pass == PNG_INTERLACE_ADAM7_PASSES - 1 && picture.pastBand(y)) {
          picture.finishBand();
          return true;
        }
        png_read_row(d.png, d.row.data(), nullptr);
        picture.add(y, int(PNG_COL_FROM_PASS_COL(0, pass)), int(PNG_PASS_COL_OFFSET(pass)), int(columns), d.row.data());
      }
    }
  }
  png_read_end(d.png, nullptr);
  if (interlace != PNG_INTERLACE_NONE) picture.finishBand();
  return true;
}

}  // namespace

bool pictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

PixelSize shownSize(int64_t width, int64_t height, int shownSide) {
  const int64_t shorter = std::min(width, height), longer = std::max(width, height);
  if (shownSide <= 0 || shorter <= shownSide) return {int(width), int(height)};
  const int along = int(std::max<int64_t>(shownSide, (longer * shownSide + shorter / 2) / shorter));
  return width <= height ? PixelSize{shownSide, along} : PixelSize{along, shownSide};
}

std::shared_ptr<Image> decodePNG(const Data& png, int shownSide, DecodeMemory* memory) {
  if (!std::string_view(png).starts_with(kPNGSignature)) return nullptr;
  DecodeLedger ledger;
  std::shared_ptr<Image> image;
  {
    // An interlaced PNG whose sums do not fit one band is read once per band.
    PNGPicture picture;
    bool read = true;
    for (; read && picture.band < picture.bands; ++picture.band) {
      PNGDecoding reading(png, ledger);
      read = reading.png && reading.info && readRows(reading, shownSide, picture);
    }
    if (read) image = picture.picture->finish();
    if (memory) memory->readings = picture.band;
  }
  if (memory) memory->peakBytes = ledger.peak();
  return image;
}

std::shared_ptr<Image> decodeImage(const Data& bytes, int shownSide, DecodeMemory* memory) {
  const std::string_view view(bytes);
  if (view.starts_with(kPNGSignature)) return decodePNG(bytes, shownSide, memory);
  if (view.starts_with(kJPEGStart)) return decodeJPEG(bytes, shownSide, memory);
  return nullptr;
}

}  // namespace kit
