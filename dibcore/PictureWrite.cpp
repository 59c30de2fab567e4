// Picture files written row by row as the rows are produced, straight into the replace step's
// temporary file: a save needs the picture and a few rows, never a second copy of it (the
// decoder's encoders would hold the whole picture at 16 bits a channel). The PNG and JPEG
// reference codecs live only in this file (built outside the unity batches: their headers define
// macros).
#include "dibcore/PictureWrite.h"

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibInternal.h"
#include "platform/base/FileSystem.h"
#include "platform/base/ReplaceFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace dibcore_write {

namespace {

constexpr std::size_t kBufferBytes = 256u << 10;
constexpr int kPcxDpi = 72;
constexpr int kPcxMaxRun = 63;
constexpr BYTE kPcxRunMark = 0xC0;

// Collects bytes and hands them to the temporary file in large pieces; the first error sticks.
class Sink {
public:
    explicit Sink(CReplaceFile& file) : m_fd(file.MvDescriptor()) { m_buffer.reserve(kBufferBytes); }
    void Put(const void* data, std::size_t n)
    {
        const BYTE* p = static_cast<const BYTE*>(data);
        while (n > 0 && m_ok) {
            const std::size_t take = std::min(n, kBufferBytes - m_buffer.size());
            m_buffer.insert(m_buffer.end(), p, p + take);
            p += take;
            n -= take;
            if (m_buffer.size() == kBufferBytes)
                Flush();
        }
    }
    // Writes out what is buffered; false when the file refused it (errno set).
    bool Flush()
    {
        for (std::size_t done = 0; m_ok && done < m_buffer.size();) {
            const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_err = n == 0 ? ENOSPC : errno;
                m_ok = false;
            } else {
                done += static_cast<std::size_t>(n);
            }
        }
        m_buffer.clear();
        if (!m_ok)
            errno = m_err;
        return m_ok;
    }
    bool Ok() const { return m_ok; }

private:
    int m_fd;
    bool m_ok = true;
    int m_err = 0;
    std::vector<BYTE> m_buffer;
};

// The rows of a picture with an optional alpha picture of the same size, top row first, as
// 8-bit B, G, R (and A) values.
class Rows {
public:
    Rows(const CDib& pic, const CDib* alpha, bool withAlpha)
        : m_pic(pic), m_alpha(alpha), m_withAlpha(withAlpha), m_ownAlpha(pic.GetBitCount() == 32)
    {
    }
    int Width() const { return m_pic.GetImgWidth(); }
    int Height() const { return m_pic.GetImgHeight(); }
    int Channels() const { return m_withAlpha ? 4 : 3; }
    // Row y (0 at the top) into out (Width() * Channels() bytes); without alpha in the file a
    // transparent picture is shown over white.
    void Row(int y, BYTE* out, bool rgbOrder) const
    {
        const int w = Width();
        const int sy = Height() - 1 - y;
        const bool fast24 = m_pic.GetBitCount() == 24 && m_alpha == nullptr && !m_withAlpha;
        const BYTE* src = m_pic.RowBits(sy);
        for (int x = 0; x < w; ++x, out += Channels()) {
            int b, g, r, a = 255;
            if (fast24) {
                b = src[3 * x];
                g = src[3 * x + 1];
                r = src[3 * x + 2];
            } else {
                const RGBQUAD q = m_pic.GetPixelQuad(x, sy);
                b = q.rgbBlue;
                g = q.rgbGreen;
                r = q.rgbRed;
                if (m_alpha != nullptr) {
                    const RGBQUAD aq = m_alpha->GetPixelQuad(x, sy);
                    a = dibcore_internal::Grey(aq.rgbRed, aq.rgbGreen, aq.rgbBlue);
                } else if (m_ownAlpha) {
                    a = q.rgbReserved;
                }
            }
            if (!m_withAlpha && a != 255) {
                b = (b * a + 255 * (255 - a) + 127) / 255;
                g = (g * a + 255 * (255 - a) + 127) / 255;
                r = (r * a + 255 * (255 - a) + 127) / 255;
            }
            out[0] = static_cast<BYTE>(rgbOrder ? r : b);
            out[1] = static_cast<BYTE>(g);
            out[2] = static_cast<BYTE>(rgbOrder ? b : r);
            if (m_withAlpha)
                out[3] = static_cast<BYTE>(a);
        }
    }

private:
    const CDib& m_pic;
    const CDib* m_alpha;
    bool m_withAlpha;
    bool m_ownAlpha;
};

// The headers and colour table of a bottom-up BMP file with rows of image bytes in all.
bool BmpHeaderFor(const BITMAPINFOHEADER& base, int height, int colours, const RGBQUAD* table, std::size_t image,
                  std::vector<BYTE>& head)
{
    const std::size_t offBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 4 * std::size_t(colours);
    if (offBits + image > 0xFFFFFFFFu)
        return false;
    BITMAPFILEHEADER fh{};
    fh.bfType = DIB_HEADER_MARKER;
    fh.bfSize = static_cast<DWORD>(offBits + image);
    fh.bfOffBits = static_cast<DWORD>(offBits);
    BITMAPINFOHEADER ih = base;
    ih.biSize = sizeof(BITMAPINFOHEADER);
    ih.biHeight = height;
    ih.biCompression = BI_RGB;
    ih.biSizeImage = static_cast<DWORD>(image);
    ih.biClrUsed = static_cast<DWORD>(colours);
    head.resize(offBits);
    std::memcpy(head.data(), &fh, sizeof fh);
    std::memcpy(head.data() + sizeof fh, &ih, sizeof ih);
    if (colours > 0)
        std::memcpy(head.data() + sizeof fh + sizeof ih, table, 4 * std::size_t(colours));
    return true;
}

bool WriteBmpRows(Sink& out, const Rows& rows)
{
    const int w = rows.Width();
    const int h = rows.Height();
    const int bits = rows.Channels() * 8;
    const std::size_t stride = DibLineBytes(w, bits);
    const std::size_t image = stride * h;
    BITMAPINFOHEADER ih{};
    ih.biWidth = w;
    ih.biPlanes = 1;
    ih.biBitCount = static_cast<WORD>(bits);
    std::vector<BYTE> head;
    if (!BmpHeaderFor(ih, h, 0, nullptr, image, head))
        return false;
    out.Put(head.data(), head.size());
    std::vector<BYTE> row(stride, 0);
    for (int y = h - 1; y >= 0 && out.Ok(); --y) {
        rows.Row(y, row.data(), false);
        out.Put(row.data(), stride);
    }
    return out.Ok();
}

bool WriteTgaRows(Sink& out, const Rows& rows)
{
    const int w = rows.Width();
    const int h = rows.Height();
    if (w > 0xFFFF || h > 0xFFFF)
        return false;
    const BYTE header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             static_cast<BYTE>(w), static_cast<BYTE>(w >> 8), static_cast<BYTE>(h),
                             static_cast<BYTE>(h >> 8), static_cast<BYTE>(rows.Channels() * 8),
                             static_cast<BYTE>(rows.Channels() == 4 ? 8 : 0)}; // bottom row first
    out.Put(header, sizeof header);
    std::vector<BYTE> row(static_cast<std::size_t>(w) * rows.Channels());
    for (int y = h - 1; y >= 0 && out.Ok(); --y) {
        rows.Row(y, row.data(), false);
        out.Put(row.data(), row.size());
    }
    return out.Ok();
}

// 24-bit PCX: each row as three planes, run-length coded.
bool WritePcxRows(Sink& out, const Rows& rows)
{
    const int w = rows.Width();
    const int h = rows.Height();
    if (w > 0xFFFF || h > 0xFFFF)
        return false;
    const int lineBytes = (w + 1) & ~1;
    BYTE header[128] = {};
    header[0] = 10; // maker
    header[1] = 5;  // version
    header[2] = 1;  // run-length coded
    header[3] = 8;  // bits per plane
    auto put16 = [&](int at, int v) {
        header[at] = static_cast<BYTE>(v);
        header[at + 1] = static_cast<BYTE>(v >> 8);
    };
    put16(8, w - 1);
    put16(10, h - 1);
    put16(12, kPcxDpi);
    put16(14, kPcxDpi);
    header[65] = 3; // planes
    put16(66, lineBytes);
    put16(68, 1); // colour
    out.Put(header, sizeof header);
    std::vector<BYTE> pixels(static_cast<std::size_t>(w) * 3);
    std::vector<BYTE> planes(static_cast<std::size_t>(lineBytes) * 3, 0);
    std::vector<BYTE> packed;
    packed.reserve(planes.size() * 2);
    for (int y = 0; y < h && out.Ok(); ++y) {
        rows.Row(y, pixels.data(), true);
        for (int c = 0; c < 3; ++c)
            for (int x = 0; x < w; ++x)
                planes[static_cast<std::size_t>(c) * lineBytes + x] = pixels[3 * x + c];
        packed.clear();
        for (std::size_t at = 0; at < planes.size();) {
            std::size_t run = 1;
            while (at + run < planes.size() && run < kPcxMaxRun && planes[at + run] == planes[at])
                ++run;
            if (run > 1 || planes[at] >= kPcxRunMark)
                packed.push_back(static_cast<BYTE>(kPcxRunMark | run));
            packed.push_back(planes[at]);
            at += run;
        }
        out.Put(packed.data(), packed.size());
    }
    return out.Ok();
}

void PngWrite(png_structp png, png_bytep data, png_size_t n)
{
    static_cast<Sink*>(png_get_io_ptr(png))->Put(data, n);
}
void PngFlush(png_structp) {}
void PngQuiet(png_structp, png_const_charp) {}
[[noreturn]] void PngFail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

bool WritePngRows(Sink& out, const Rows& rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<BYTE> row(static_cast<std::size_t>(rows.Width()) * rows.Channels());
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, PngWrite, PngFlush);
        png_set_IHDR(png, info, static_cast<png_uint_32>(rows.Width()), static_cast<png_uint_32>(rows.Height()), 8,
                     rows.Channels() == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < rows.Height() && out.Ok(); ++y) {
            rows.Row(y, row.data(), true);
            png_write_row(png, row.data());
        }
        if (out.Ok())
            png_write_end(png, info);
        ok = out.Ok();
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

// A file written through the replace step by write (false when it fails): nothing of it is left
// behind when anything fails, and the earlier file stays.
template <typename Write> bool WriteReplacing(const char* path, Write write)
{
    CReplaceFile file;
    CFileException error;
    if (!file.OpenReplacement(path, &error)) {
        errno = error.m_lOsError;
        return false;
    }
    Sink out(file);
    if (!write(out) || !out.Flush()) {
        const int err = errno;
        file.Abort();
        errno = err;
        return false;
    }
    return file.Commit() != FALSE;
}

// The writing itself, apart from the vectors of its caller: longjmp out of libpng must not cross
// objects that the jump could leave half made.
bool PngIndexedRows(png_structp png, png_infop info, Sink& out, int width, int height, const png_color* colours,
                    int colourCount, const png_byte* alphas, int alphaCount, const BYTE* indexes)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, colourCount);
    if (alphaCount > 0)
        png_set_tRNS(png, info, alphas, alphaCount, nullptr);
    png_write_info(png, info);
    for (int y = 0; y < height && out.Ok(); ++y)
        png_write_row(png, const_cast<png_bytep>(indexes + static_cast<std::size_t>(y) * width));
    if (out.Ok())
        png_write_end(png, info);
    return out.Ok();
}

// Rows of palette indexes, 8 bits a pixel, with the palette and its one transparent entry.
bool WritePngIndexed(Sink& out, int width, int height, const std::vector<RGBQUAD>& palette,
                     const std::vector<BYTE>& indexes, int transparent)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_color> colours(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = png_color{palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue};
    // Every entry up to the transparent one is opaque; the ones after it need no entry.
    std::vector<png_byte> alphas(transparent >= 0 ? static_cast<std::size_t>(transparent) + 1 : 0, 255);
    if (!alphas.empty())
        alphas.back() = 0;
    const bool ok = PngIndexedRows(png, info, out, width, height, colours.data(), static_cast<int>(colours.size()),
                                   alphas.data(), static_cast<int>(alphas.size()), indexes.data());
    png_destroy_write_struct(&png, &info);
    return ok;
}

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}
void JpegQuiet(j_common_ptr, int) {}

struct JpegSink {
    jpeg_destination_mgr base;
    Sink* out;
    std::vector<JOCTET> buffer;
};

void JpegInit(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegSink*>(cinfo->dest);
    d->base.next_output_byte = d->buffer.data();
    d->base.free_in_buffer = d->buffer.size();
}
boolean JpegEmpty(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegSink*>(cinfo->dest);
    d->out->Put(d->buffer.data(), d->buffer.size());
    JpegInit(cinfo);
    return TRUE;
}
void JpegTerm(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegSink*>(cinfo->dest);
    d->out->Put(d->buffer.data(), d->buffer.size() - d->base.free_in_buffer);
}

bool WriteJpegRows(Sink& out, const Rows& rows, const JpegMake& make)
{
    constexpr int kMaxSampling = 4;
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegFail;
    errors.base.emit_message = JpegQuiet;
    JpegSink sink;
    sink.out = &out;
    sink.buffer.resize(1u << 16);
    std::vector<BYTE> row(static_cast<std::size_t>(rows.Width()) * 3);
    bool ok = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_compress(&cinfo);
        sink.base.init_destination = JpegInit;
        sink.base.empty_output_buffer = JpegEmpty;
        sink.base.term_destination = JpegTerm;
        cinfo.dest = &sink.base;
        cinfo.image_width = static_cast<JDIMENSION>(rows.Width());
        cinfo.image_height = static_cast<JDIMENSION>(rows.Height());
        cinfo.input_components = make.grey ? 1 : 3;
        cinfo.in_color_space = make.grey ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, std::clamp(make.quality, 1, 100), TRUE);
        if (!make.grey) {
            cinfo.comp_info[0].h_samp_factor = std::clamp(make.lumaH, 1, kMaxSampling);
            cinfo.comp_info[0].v_samp_factor = std::clamp(make.lumaV, 1, kMaxSampling);
        }
        jpeg_start_compress(&cinfo, TRUE);
        for (int y = 0; y < rows.Height() && out.Ok(); ++y) {
            rows.Row(y, row.data(), true);
            // A grey picture's three values are equal; their brightness is the one channel.
            for (int x = 0; make.grey && x < rows.Width(); ++x)
                row[x] = dibcore_internal::Grey(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&cinfo, &r, 1);
        }
        if (out.Ok())
            jpeg_finish_compress(&cinfo);
        ok = out.Ok();
    }
    jpeg_destroy_compress(&cinfo);
    return ok;
}

// A picture as palette indexes, one a pixel, top row first.
struct IndexedPicture {
    std::vector<RGBQUAD> palette;
    std::vector<BYTE> indexes;
    int transparent = -1;
};

constexpr std::size_t kPaletteSize = 256;

// A picture of 8 bits or fewer without alpha keeps its own colour table. For a GIF (which has
// only a palette) any other picture of at most 256 colours gets a table of exactly its colours,
// its fully transparent pixels one more entry; partly transparent ones are shown over white, as
// the decoder's encoder would show them. false when the colours do not fit.
bool IndexedForm(const CDib& pic, bool withAlpha, const std::vector<BYTE>& bgra, bool paletteOnly,
                 IndexedPicture& out)
{
    const int w = pic.GetImgWidth();
    const int h = pic.GetImgHeight();
    const std::size_t n = static_cast<std::size_t>(w) * h;
    out = IndexedPicture{};
    out.indexes.resize(n);
    const int bits = pic.GetBitCount();
    if (bits <= 8 && !withAlpha) {
        const int colours = pic.GetColorCount();
        out.palette.assign(pic.m_pBMI->bmiColors, pic.m_pBMI->bmiColors + colours);
        for (RGBQUAD& q : out.palette)
            q.rgbReserved = 0;
        for (int y = 0; y < h; ++y) {
            const BYTE* row = pic.RowBits(h - 1 - y);
            BYTE* dst = out.indexes.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const int index = bits == 8   ? row[x]
                                  : bits == 4 ? (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F
                                              : (row[x / 8] >> (7 - x % 8)) & 0x01;
                if (index >= colours)
                    return false;
                dst[x] = static_cast<BYTE>(index);
            }
        }
        return !out.palette.empty();
    }
    if (!paletteOnly || bgra.size() != n * 4)
        return false;
    std::unordered_map<DWORD, BYTE> seen;
    for (std::size_t i = 0; i < n; ++i) {
        const BYTE* p = bgra.data() + i * 4;
        const int a = p[3];
        DWORD key = 0;
        RGBQUAD colour{0, 0, 0, 0};
        if (a == 0) {
            key = 0xFF000000u; // every fully transparent pixel shares one entry
        } else {
            auto overWhite = [a](int v) { return static_cast<BYTE>((v * a + 255 * (255 - a) + 127) / 255); };
            colour = RGBQUAD{overWhite(p[0]), overWhite(p[1]), overWhite(p[2]), 0};
            key = colour.rgbBlue | (colour.rgbGreen << 8) | (static_cast<DWORD>(colour.rgbRed) << 16);
        }
        auto found = seen.find(key);
        if (found == seen.end()) {
            if (out.palette.size() == kPaletteSize)
                return false;
            found = seen.emplace(key, static_cast<BYTE>(out.palette.size())).first;
            if (a == 0)
                out.transparent = static_cast<int>(out.palette.size());
            out.palette.push_back(colour);
        }
        out.indexes[i] = found->second;
    }
    return !out.palette.empty();
}

} // namespace

bool WritePictureFile(const char* path, int type, const CDib& pic, const CDib* alpha, int quality)
{
    JpegMake make;
    make.quality = quality;
    return WritePictureFile(path, type, pic, alpha, make);
}

bool WritePictureFile(const char* path, int type, const CDib& pic, const CDib* alpha, const JpegMake& asked)
{
    JpegMake make = asked;
    make.grey = make.grey || (alpha == nullptr && dibcore_internal::IsGreyRamp(pic));
    if (path == nullptr || *path == '\0' || !pic.IsValid())
        return false;
    // The alpha at the picture's size; a scaled copy is a single 8-bit channel.
    CDib scaled;
    if (alpha != nullptr && alpha->IsValid() &&
        (alpha->GetImgWidth() != pic.GetImgWidth() || alpha->GetImgHeight() != pic.GetImgHeight())) {
        if (!scaled.CopyDib(alpha) || !scaled.ConvertToGray(1) ||
            !scaled.Scale(pic.GetImgWidth(), pic.GetImgHeight(), DIB_SCALE_SMOOTH))
            return false;
        alpha = &scaled;
    }
    if (alpha != nullptr && !alpha->IsValid())
        alpha = nullptr;
    const bool anyAlpha = alpha != nullptr || pic.GetBitCount() == 32;
    // PNG and TGA keep the alpha, BMP only when a separate alpha asks for 32 bits; the others
    // show the picture over white.
    const bool keepAlpha = (type == DIB_TYPE_PNG || type == DIB_TYPE_TGA) ? anyAlpha
                           : type == DIB_TYPE_BMP                         ? alpha != nullptr
                                                                          : false;
    if (type == DIB_TYPE_BMP && alpha == nullptr)
        return WriteBmpFile(path, pic);
    if (type == DIB_TYPE_WEBP || type == DIB_TYPE_JXL) {
        // Written by the library's encoders, with the alpha when there is one.
        std::vector<BYTE> bgra;
        std::vector<BYTE> bytes;
        return dibcore_internal::DibToBgra(pic, alpha, bgra) &&
               dibcore_io::EncodeBuffer(type, pic.GetImgWidth(), pic.GetImgHeight(), bgra.data(), anyAlpha,
                                        make.quality, bytes) &&
               MvWriteFileReplacing(path, bytes.data(), bytes.size()) != FALSE;
    }
    if (type == DIB_TYPE_GIF || type == DIB_TYPE_TIFF) {
        // Rarely written types go through the decoder's own encoders, which need the whole picture.
        // A picture whose colours fit a palette is written with exactly those colours.
        std::vector<BYTE> bgra;
        std::vector<BYTE> bytes;
        IndexedPicture indexed;
        if (!dibcore_internal::DibToBgra(pic, alpha, bgra))
            return false;
        const bool exact =
            IndexedForm(pic, alpha != nullptr, bgra, type == DIB_TYPE_GIF, indexed) &&
            dibcore_io::EncodeIndexed(type, pic.GetImgWidth(), pic.GetImgHeight(), indexed.palette,
                                      indexed.indexes, indexed.transparent, bytes);
        return (exact || dibcore_io::EncodeBuffer(type, pic.GetImgWidth(), pic.GetImgHeight(), bgra.data(),
                                                  anyAlpha, make.quality, bytes)) &&
               MvWriteFileReplacing(path, bytes.data(), bytes.size()) != FALSE;
    }
    const Rows rows(pic, alpha, keepAlpha);
    return WriteReplacing(path, [&](Sink& out) {
        switch (type) {
        case DIB_TYPE_BMP: return WriteBmpRows(out, rows);
        case DIB_TYPE_PNG: return WritePngRows(out, rows);
        case DIB_TYPE_JPEG: return WriteJpegRows(out, rows, make);
        case DIB_TYPE_TGA: return WriteTgaRows(out, rows);
        case DIB_TYPE_PCX: return WritePcxRows(out, rows);
        default: return false;
        }
    });
}

bool WriteIndexedFile(const char* path, int type, int width, int height, const std::vector<RGBQUAD>& palette,
                      const std::vector<BYTE>& indexes, int transparent)
{
    if (path == nullptr || *path == '\0' || palette.empty() || palette.size() > kPaletteSize ||
        !DibSizeAllowed(width, height) || indexes.size() != static_cast<std::size_t>(width) * height ||
        transparent >= static_cast<int>(palette.size()))
        return false;
    for (const BYTE i : indexes)
        if (i >= palette.size())
            return false;
    if (type == DIB_TYPE_GIF || type == DIB_TYPE_TIFF) {
        std::vector<BYTE> bytes;
        return dibcore_io::EncodeIndexed(type, width, height, palette, indexes, transparent, bytes) &&
               MvWriteFileReplacing(path, bytes.data(), bytes.size()) != FALSE;
    }
    return type == DIB_TYPE_PNG && WriteReplacing(path, [&](Sink& out) {
               return WritePngIndexed(out, width, height, palette, indexes, transparent);
           });
}

bool WriteBmpFile(const char* path, const CDib& pic, bool sync)
{
    CReplaceFile file;
    CFileException error;
    if (path == nullptr || *path == '\0' || !pic.IsValid() || !file.OpenReplacement(path, &error, sync))
        return false;
    Sink out(file);
    std::vector<BYTE> head;
    if (!BmpHeader(pic, head))
        return false;
    out.Put(head.data(), head.size());
    // The rows are stored as the file keeps them: bottom row first, padded to four bytes.
    const std::size_t image = static_cast<std::size_t>(pic.GetLineBytes()) * pic.GetImgHeight();
    for (std::size_t at = 0; at < image && out.Ok(); at += kBufferBytes)
        out.Put(pic.m_pBits + at, std::min(kBufferBytes, image - at));
    if (!out.Flush()) {
        const int err = errno;
        file.Abort();
        errno = err;
        return false;
    }
    return file.Commit() != FALSE;
}

bool BmpHeader(const CDib& pic, std::vector<BYTE>& head)
{
    const std::size_t image = static_cast<std::size_t>(pic.GetLineBytes()) * pic.GetImgHeight();
    return BmpHeaderFor(pic.m_pBMI->bmiHeader, pic.GetImgHeight(), pic.GetColorCount(), pic.m_pBMI->bmiColors,
                        image, head);
}

} // namespace dibcore_write
