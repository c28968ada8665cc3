// JPEG through libjpeg-turbo: decoded to RGBA8 (grey, YCbCr, CMYK and YCCK sources), written
// from RGBA8 at a given quality. Errors jump back instead of ending the process.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

#include "platform/image/internal.h"

namespace img::detail {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 64];
};

[[noreturn]] void onErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings about damaged data end the decode: a truncated or corrupt file is refused, not shown
// half grey (a file cut anywhere, also just before its end marker, is refused). Other warnings (extraneous bytes, unknown markers) are ignored, quietly.
void onEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    const int code = cinfo->err->msg_code;
    const bool damaged = code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
                         code == JWRN_MUST_RESYNC;
    if (!damaged) return;
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void onOutputMessage(j_common_ptr) {}

// A progressive file may hold any number of scans; one with absurdly many is refused instead of
// decoded for minutes.
constexpr int kMaxScans = 1000;
void onProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

void installErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = onErrorExit;
    err.pub.emit_message = onEmitMessage;
    err.pub.output_message = onOutputMessage;
    err.message[0] = 0;
}

}  // namespace

bool decodeJpeg(const uint8_t* bytes, std::size_t size, Image& out, std::string* error) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    Image img;
    std::vector<uint8_t> cmyk;
    cinfo.err = &err.pub;
    installErrors(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return fail(error, std::string("JPEG: ") + err.message);
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = onProgress;
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = 2048L * 1024L * 1024L;  // progressive 16384 x 16384 colour fits
    jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return fail(error, "JPEG: no image in the file");
    }
    const uint32_t width = cinfo.image_width, height = cinfo.image_height;
    if (width == 0 || height == 0) {
        jpeg_destroy_decompress(&cinfo);
        return fail(error, "JPEG: zero size");
    }
    if (width > kMaxDimension || height > kMaxDimension) {
        jpeg_destroy_decompress(&cinfo);
        return fail(error, "JPEG: size " + std::to_string(width) + "x" + std::to_string(height) + " beyond " +
                               std::to_string(kMaxDimension));
    }
    if (!decodedSizeFits("JPEG", width, height, size, error)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool fourChannel = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = fourChannel ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return fail(error, "JPEG: unexpected component count after colour conversion");
    }
    makeRgba8(img, width, height, FileKind::JPG);
    uint8_t* pixels = img.subresources[0].data.data();
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + std::size_t(cinfo.output_scanline) * width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    if (fourChannel) {
        // Adobe writes CMYK inverted (0 = full ink); without its marker the values are plain.
        const bool inverted = cinfo.saw_Adobe_marker;
        for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
            uint8_t* p = pixels + 4 * i;
            uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
            if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            p[0] = uint8_t((c * k + 127) / 255);
            p[1] = uint8_t((m * k + 127) / 255);
            p[2] = uint8_t((y * k + 127) / 255);
            p[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out = std::move(img);
    return true;
}

bool encodeJpeg(const uint8_t* rgba, uint32_t width, uint32_t height, int quality, std::vector<uint8_t>& out,
                std::string* error) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    struct Buffer {
        unsigned char* data = nullptr;
        unsigned long size = 0;
    } buffer;
    Buffer* volatile buf = &buffer;
    cinfo.err = &err.pub;
    installErrors(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buf->data);
        return fail(error, std::string("JPEG: ") + err.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buf->data, &buf->size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA;  // the fourth byte is skipped: JPEG has no alpha
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgba + std::size_t(cinfo.next_scanline) * width * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(buf->data, buf->data + buf->size);
    std::free(buf->data);
    return true;
}

}  // namespace img::detail
