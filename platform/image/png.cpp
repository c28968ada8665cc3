// PNG through libpng: every colour type and bit depth to RGBA8; RGBA8 written as PNG.
#include <png.h>

#include <csetjmp>

#include "platform/image/internal.h"

namespace img::detail {
namespace {

// Shared with the callbacks through libpng's error and io pointers: data, size and pos are the
// read cursor, out collects written bytes, and message keeps the text for the setjmp branch.
struct PngState {
    const uint8_t* data = nullptr;
    std::size_t size = 0, pos = 0;
    std::vector<uint8_t>* out = nullptr;
    char message[256] = {};
};

// Copies libpng's message, or "error" when it passes none, and jumps back to the setjmp in
// decodePng or encodePng; it never returns.
void onError(png_structp png, png_const_charp message) {
    auto* st = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(st->message, sizeof st->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors end a decode or encode.
void onWarning(png_structp, png_const_charp) {}

// Serves reads from memory. Asking for more than is left raises a libpng error, so a short file
// fails instead of reading past the buffer; pos never passes size, so the subtraction cannot wrap.
void onRead(png_structp png, png_bytep out, png_size_t n) {
    auto* st = static_cast<PngState*>(png_get_io_ptr(png));
    if (n > st->size - st->pos) png_error(png, "truncated: the file ends early");
    std::memcpy(out, st->data + st->pos, n);
    st->pos += n;
}

// Appends each chunk to the vector that encodePng swaps into its result.
void onWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* st = static_cast<PngState*>(png_get_io_ptr(png));
    st->out->insert(st->out->end(), data, data + n);
}

void onFlush(png_structp) {}

// Deflate packs at most about 1032 bytes into one; a PNG whose raw rows could never fit in its
// file is refused before any pixel memory is allocated.
constexpr uint64_t kMaxDeflateRatio = 1100;

}  // namespace

bool decodePng(const uint8_t* bytes, std::size_t size, Image& out, std::string* error) {
    PngState st;
    st.data = bytes;
    st.size = size;
    Image img;
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, onError, onWarning);
    if (!png) return fail(error, "PNG: cannot create the reader");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return fail(error, "PNG: cannot create the reader");
    }
    // Every later libpng error, including those the size checks below raise, lands here and frees
    // both structs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return fail(error, std::string("PNG: ") + st.message);
    }
    png_set_read_fn(png, &st, onRead);
    // Widths or heights beyond kMaxDimension are refused by libpng inside png_read_info.
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    const uint64_t channels = png_get_channels(png, info);
    // Each row holds its packed bits rounded up to a byte, plus one filter byte. For 100 x 100 RGB
    // at depth 8 that is (2400 + 7) / 8 + 1 = 301 per row, 30100 in all.
    const uint64_t raw = ((uint64_t(width) * channels * uint64_t(depth) + 7) / 8 + 1) * height;
    if (!decodedSizeFits("PNG", width, height, size, error)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // For a 1000-byte file, anything needing more than 1165536 raw bytes is refused.
    if (raw > uint64_t(size) * kMaxDeflateRatio + 65536)
        png_error(png, "image data of the stated size cannot fit in the file");

    // Palette and low-depth grey expand, tRNS becomes alpha, 16 bits scale to 8, grey becomes RGB,
    // and colour without alpha gets a 0xFF filler after it: every source ends as RGBA8.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (trns) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !trns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // png_read_image then runs the interlace passes itself, so rows receive final pixels.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Confirms 4 bytes per pixel before rows point into a buffer sized for that.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) png_error(png, "unexpected row layout after expansion");

    makeRgba8(img, width, height, FileKind::PNG);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = img.subresources[0].data.data() + std::size_t(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out = std::move(img);
    return true;
}

bool encodePng(const uint8_t* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out, std::string* error) {
    PngState st;
    std::vector<uint8_t> bytes;
    st.out = &bytes;
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgba + std::size_t(y) * width * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st, onError, onWarning);
    if (!png) return fail(error, "PNG: cannot create the writer");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail(error, "PNG: cannot create the writer");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail(error, std::string("PNG: ") + st.message);
    }
    png_set_write_fn(png, &st, onWrite, onFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // out changes only on success; a failure leaves it as it was.
    out.swap(bytes);
    return true;
}

}  // namespace img::detail
