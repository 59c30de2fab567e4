// Built outside the unity batches: the codec's header defines macros.
#include "tests/common/JpegTestSupport.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace jpegtest {

namespace {

// A file that is no JPEG reads as nothing instead of ending the test program.
struct Errors {
    // This has to stay the first member: the codec only knows a jpeg_error_mgr pointer, and Fail
    // casts that pointer back to the whole Errors.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// The codec requires that its error exit never returns, so this jumps back to the setjmp in
// WithHeader, which then cleans up and reports false.
[[noreturn]] void Fail(j_common_ptr c)
{
    std::longjmp(reinterpret_cast<Errors*>(c->err)->jump, 1);
}

jpeg_error_mgr* Quiet(Errors& e)
{
    // jpeg_std_error fills the whole table, so the two replacements below have to come after it or
    // they would be overwritten.
    jpeg_error_mgr* base = jpeg_std_error(&e.base);
    e.base.error_exit = Fail;
    e.base.output_message = [](j_common_ptr) {};
    return base;
}

} // namespace

Rgb Pattern(int w, int h)
{
    Rgb pic;
    pic.w = w, pic.h = h;
    pic.px.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &pic.px[(static_cast<size_t>(y) * w + x) * 3];
            // Gradients, and a red and a blue stripe whose colour edges the colour sampling blurs.
            p[0] = static_cast<unsigned char>((x * 255) / (w > 1 ? w - 1 : 1));
            p[1] = static_cast<unsigned char>((y * 255) / (h > 1 ? h - 1 : 1));
            p[2] = static_cast<unsigned char>(((x + y) * 127) / (w + h));
            // Red covers columns 3 to 5, then 15 to 17, and so on every 12 columns.
            if ((x / 3) % 4 == 1)
                p[0] = 250, p[1] = 20, p[2] = 30;
            // Blue covers rows 6 and 7, then 16 and 17. It is tested last, so it wins where the
            // stripes cross.
            if ((y / 2) % 5 == 3)
                p[0] = 20, p[1] = 40, p[2] = 240;
        }
    return pic;
}

// Reads the file's header and hands the decoder to read; false when the file is no JPEG.
template <typename Read> bool WithHeader(const std::string& bytes, Read read)
{
    jpeg_decompress_struct c{};
    Errors e;
    c.err = Quiet(e);
    jpeg_create_decompress(&c);
    // setjmp gives 0 on the first pass and 1 when Fail jumps here, whether from the header or from
    // inside read().
    if (setjmp(e.jump) != 0) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    // The codec reads straight from the string's memory, so bytes must outlive the decoder.
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    const bool ok = jpeg_read_header(&c, TRUE) == JPEG_HEADER_OK;
    if (ok)
        read(c);
    // Destroying is allowed at any stage, so read() may stop at the header, as ReadSampling does.
    jpeg_destroy_decompress(&c);
    return ok;
}

Rgb DecodeSymmetric(const std::string& bytes)
{
    Rgb out;
    const bool read = WithHeader(bytes, [&](jpeg_decompress_struct& c) {
        // jpeg_read_header sets the decoder's defaults and jpeg_start_decompress acts on them, so
        // these choices only take effect between the two.
        c.dct_method = JDCT_FLOAT;
        c.do_fancy_upsampling = FALSE;
        c.out_color_space = JCS_RGB;
        jpeg_start_decompress(&c);
        out.w = static_cast<int>(c.output_width);
        out.h = static_cast<int>(c.output_height);
        out.px.resize(static_cast<size_t>(out.w) * out.h * 3);
        while (c.output_scanline < c.output_height) {
            // output_scanline advances as rows are read, so it also picks the target row: at width
            // 10, row 2 starts at byte 60.
            unsigned char* row = out.px.data() + static_cast<size_t>(c.output_scanline) * out.w * 3;
            jpeg_read_scanlines(&c, &row, 1);
        }
        jpeg_finish_decompress(&c);
    });
    // A file that breaks off with an error midway has already sized and partly filled out, so an
    // empty picture is returned instead.
    return read ? out : Rgb{};
}

std::string Encode(const Rgb& pic, int quality, int lumaH, int lumaV, bool grey)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    // Starting from null and 0 lets the codec allocate and grow the buffer itself; it belongs to
    // this function afterwards, hence the free below.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(pic.w);
    c.image_height = static_cast<JDIMENSION>(pic.h);
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults follow from in_color_space, so that is set before, and they reset the sampling
    // factors, so those are set after.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (!grey) {
        // The colour channels keep their default factors of 1 x 1, so the first channel's factors
        // are the ratio itself: 2 and 1 halve colour horizontally only.
        c.comp_info[0].h_samp_factor = lumaH;
        c.comp_info[0].v_samp_factor = lumaV;
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(pic.w) * 3);
    for (int y = 0; y < pic.h; ++y) {
        const unsigned char* src = pic.px.data() + static_cast<size_t>(y) * pic.w * 3;
        // The grey weights 77, 150 and 29 add up to 256, so the shift by 8 divides by their sum
        // and white stays 255. Grey fills just the first third of row.
        for (int x = 0; x < pic.w; ++x)
            if (grey)
                row[x] = static_cast<unsigned char>(
                    (src[3 * x] * 77 + src[3 * x + 1] * 150 + src[3 * x + 2] * 29) >> 8);
            else
                for (int k = 0; k < 3; ++k)
                    row[3 * x + k] = src[3 * x + k];
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // The final buffer address and size are stored in mem and size here, so neither may be read
    // earlier.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<const char*>(mem), size);
    std::free(mem);
    return out;
}

Sampling ReadSampling(const std::string& bytes)
{
    Sampling s;
    WithHeader(bytes, [&](jpeg_decompress_struct& c) {
        s.components = c.num_components;
        // A single-channel file keeps 1 x 1, while bytes that are no JPEG never get here and leave
        // all three fields 0.
        s.lumaH = s.lumaV = 1;
        if (c.num_components > 1) {
            s.lumaH = c.comp_info[0].h_samp_factor / c.comp_info[1].h_samp_factor;
            s.lumaV = c.comp_info[0].v_samp_factor / c.comp_info[1].v_samp_factor;
        }
    });
    return s;
}

std::string WithOrientation(const std::string& jpeg, int tag)
{
    // A little-endian TIFF header and one directory entry: Orientation, SHORT, one value.
    std::string tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
    // The value's low byte follows the 8-byte header, 2 bytes of entry count, and the entry's tag
    // (2), type (2) and count (4): offset 18.
    tiff[18] = static_cast<char>(tag);
    // The explicit length keeps the two zero bytes, which a plain C string would lose.
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    // A segment's length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, written
    // high byte first, unlike the TIFF data inside.
    const size_t len = exif.size() + 2;
    std::string out = jpeg;
    out.insert(2, std::string("\xFF\xE1", 2) + static_cast<char>(len >> 8) + static_cast<char>(len & 0xFF) +
                      exif);
    return out;
}

// Works backwards from each shown pixel to the stored one it comes from, so every output pixel is
// written exactly once. Tags 5 to 8 exchange width and height.
Rgb Shown(const Rgb& stored, int tag)
{
    const int w = stored.w, h = stored.h;
    const bool swaps = tag >= 5;
    Rgb out;
    out.w = swaps ? h : w;
    out.h = swaps ? w : h;
    out.px.resize(stored.px.size());
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            int sx = x, sy = y;
            switch (tag) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x, sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            case 6:
                // A quarter turn clockwise: for a stored 3 x 2 picture, the shown top left (0, 0)
                // takes the stored bottom left (0, 1).
                sx = y, sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y, sy = x;
                break;
            default:
                break;
            }
            for (int k = 0; k < 3; ++k)
                out.px[(static_cast<size_t>(y) * out.w + x) * 3 + k] =
                    stored.px[(static_cast<size_t>(sy) * w + sx) * 3 + k];
        }
    return out;
}

double Psnr(const Rgb& a, const Rgb& b)
{
    // Empty pictures score 0 too, so two failed decodes do not pass for equal.
    if (a.w != b.w || a.h != b.h || a.px.size() != b.px.size() || a.px.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.px.size(); ++i) {
        const double d = static_cast<double>(a.px[i]) - b.px[i];
        sum += d * d;
    }
    // Equal pictures have no error to divide by, so they get a fixed high score.
    if (sum == 0)
        return 99;
    // The mean runs over channel values, not pixels: an error of 1 in each gives about 48.1 dB.
    return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.px.size())));
}

} // namespace jpegtest
