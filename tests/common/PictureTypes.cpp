/*
 * Makes picture files for tests in several formats, decodes files for comparison and builds the
 * colour profiles to embed in them. HEIC and AVIF are written through libheif, other formats
 * through GraphicsMagick. Pixels pass between the functions as packed RGB bytes, top row first,
 * without padding between rows. WebP profiles and orientation tags are added afterwards by
 * rewriting a finished file, so the picture must be written first. Profiles travel as plain bytes,
 * and an empty vector means no profile to the writers.
 */
#include "tests/common/PictureTypes.h"

#include <magick/api.h>

#include <lcms2.h>
#include <libheif/heif.h>
#include <webp/mux.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace picturetypes {

namespace {

// The library must be initialised before its other calls, so WriteMagick and ReferenceDecode both
// begin here; call_once lets several threads arrive together.
void InitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { InitializeMagick(nullptr); });
}

// An 8-bit RGB image of libheif holding the pixels; nullptr when it cannot be made.
heif_image* HeifImage(int w, int h, const std::vector<unsigned char>& rgb)
{
    heif_image* image = nullptr;
    if (heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code != heif_error_Ok)
        return nullptr;
    // libheif chooses the stride, which may exceed w * 3, so the packed source is copied row by
    // row. On success the caller releases the image.
    int stride = 0;
    uint8_t* plane = heif_image_add_plane(image, heif_channel_interleaved, w, h, 8).code == heif_error_Ok
                         ? heif_image_get_plane(image, heif_channel_interleaved, &stride)
                         : nullptr;
    if (plane == nullptr) {
        heif_image_release(image);
        return nullptr;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(plane + static_cast<std::size_t>(y) * stride, rgb.data() + static_cast<std::size_t>(y) * w * 3,
                    static_cast<std::size_t>(w) * 3);
    return image;
}

// Each step runs only while ok holds, and all paths meet at the releases at the end, which is why
// the pointers start as null. thumbRgb, when given, replaces the picture's own content in the
// thumbnail.
bool WriteHeif(const std::string& path, bool avif, int w, int h, const std::vector<unsigned char>& rgb, int quality,
               int thumbnailBox, const std::vector<unsigned char>* profile,
               const std::vector<unsigned char>* thumbRgb = nullptr)
{
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = HeifImage(w, h, rgb);
    heif_image_handle* handle = nullptr;
    bool ok = image != nullptr &&
              heif_context_get_encoder_for_format(ctx, avif ? heif_compression_AV1 : heif_compression_HEVC,
                                                  &encoder).code == heif_error_Ok;
    ok = ok && heif_encoder_set_lossy_quality(encoder, quality).code == heif_error_Ok;
    // The profile belongs to the image being encoded, so it has to be attached before the encode
    // call.
    if (ok && profile && !profile->empty())
        ok = heif_image_set_raw_color_profile(image, "prof", profile->data(), profile->size()).code == heif_error_Ok;
    // This encodes into the context in memory; the file is written further down. The handle it
    // returns ties the thumbnail to this main picture.
    ok = ok && heif_context_encode_image(ctx, image, encoder, nullptr, &handle).code == heif_error_Ok;
    // As phones store it: a small picture of the same content beside the full one.
    if (ok && thumbnailBox > 0) {
        // The source has the full picture's size and the encoder scales it to fit the box: 4000 x
        // 3000 in a box of 320 becomes 320 x 240.
        heif_image* source = thumbRgb ? HeifImage(w, h, *thumbRgb) : image;
        ok = source != nullptr &&
             heif_context_encode_thumbnail(ctx, source, handle, encoder, nullptr, thumbnailBox, nullptr).code ==
                 heif_error_Ok;
        // Without thumbRgb the source is the main image itself, which is released below; releasing
        // it here as well would free it twice.
        if (source && source != image)
            heif_image_release(source);
    }
    ok = ok && heif_context_write_to_file(ctx, path.c_str()).code == heif_error_Ok;
    if (handle)
        heif_image_handle_release(handle);
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(ctx);
    return ok;
}

// Writes an image through the library, with a profile when given.
bool WriteMagick(const std::string& path, const char* format, int w, int h, const std::vector<unsigned char>& rgb,
                 int quality, const std::vector<unsigned char>* profile)
{
    InitOnce();
    ExceptionInfo ex;
    GetExceptionInfo(&ex);
    Image* image = ConstituteImage(static_cast<unsigned long>(w), static_cast<unsigned long>(h), "RGB", CharPixel,
                                   rgb.data(), &ex);
    // Severities below ErrorException are warnings, and a picture that merely caused one still
    // counts as made.
    bool ok = image != nullptr && ex.severity < ErrorException;
    if (ok) {
        if (profile && !profile->empty())
            ok = SetImageProfile(image, "ICM", profile->data(), profile->size()) != MagickFail;
        ImageInfo* info = CloneImageInfo(nullptr);
        info->quality = static_cast<unsigned long>(quality);
        // Quality 100 alone still means lossy coding in WebP, so exact pixels need the lossless
        // setting too.
        if (std::strcmp(format, "WEBP") == 0 && quality >= 100)
            AddDefinition(info, "webp", "lossless", "true", &ex);
        // The format prefix decides the encoder whatever the file's extension: "WEBP:/tmp/a.bin"
        // writes a WebP.
        std::snprintf(image->filename, sizeof(image->filename), "%s:%s", format, path.c_str());
        // WriteImage reports into the image's own exception, not into ex, so that is the one
        // examined here.
        ok = ok && WriteImage(info, image) != MagickFalse && image->exception.severity < ErrorException;
        DestroyImageInfo(info);
    }
    if (image)
        DestroyImage(image);
    DestroyExceptionInfo(&ex);
    return ok;
}

// Adds a chunk ("ICCP", "EXIF") to a WebP file in place.
bool AddWebpChunk(const std::string& path, const char* fourcc, const std::vector<unsigned char>& body)
{
    std::string file;
    {
        // The inner block closes the reading stream before the same path is opened again for
        // writing.
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    const WebPData source = {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
    WebPMux* mux = WebPMuxCreate(&source, 1);
    const WebPData chunk = {body.data(), body.size()};
    WebPData assembled = {nullptr, 0};
    // An existing chunk of the same name is replaced. The && chain keeps a null mux, from bytes
    // that are no WebP, away from the calls that need one.
    bool ok = mux != nullptr && WebPMuxSetChunk(mux, fourcc, &chunk, 1) == WEBP_MUX_OK &&
              WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
    // The file is truncated only once the new content is complete in memory, so a failure before
    // this leaves it as it was.
    if (ok) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(assembled.bytes), static_cast<std::streamsize>(assembled.size));
        ok = static_cast<bool>(out);
    }
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return ok;
}

// The caller closes the returned handle.
cmsHPROFILE OpenProfile(const std::vector<unsigned char>& bytes)
{
    return cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
}

} // namespace

// A picture with smooth ramps and hard edges: red rises from 40 to 210 left to right, green falls
// from 200 to 50 top to bottom, and blue alternates between 60 and 180 in squares of 8 pixels. The
// width and height guards avoid dividing by zero for a single column or row.
std::vector<unsigned char> TestRgb(int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(40 + x * 170 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<unsigned char>(200 - y * 150 / (height > 1 ? height - 1 : 1));
            p[2] = static_cast<unsigned char>((x / 8 + y / 8) % 2 ? 180 : 60); // squares: edges to keep
        }
    return rgb;
}

bool WritePicture(const std::string& path, const char* format, int width, int height,
                  const std::vector<unsigned char>& rgb, int quality, int thumbnailBox)
{
    // The names are compared exactly, capitals included. thumbnailBox matters only on this path;
    // the other formats ignore it.
    if (std::strcmp(format, "HEIC") == 0 || std::strcmp(format, "AVIF") == 0)
        return WriteHeif(path, std::strcmp(format, "AVIF") == 0, width, height, rgb, quality, thumbnailBox, nullptr);
    return WriteMagick(path, format, width, height, rgb, quality, nullptr);
}

// Gives 8-bit RGB whatever depth the file stores. The outputs stay untouched when the file cannot
// be read, but may have changed if only the pixel export fails, so use them only after true.
bool ReferenceDecode(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgb)
{
    InitOnce();
    ExceptionInfo ex;
    GetExceptionInfo(&ex);
    ImageInfo* info = CloneImageInfo(nullptr);
    std::snprintf(info->filename, sizeof(info->filename), "%s", path.c_str());
    Image* image = ReadImage(info, &ex);
    bool ok = image != nullptr && ex.severity < ErrorException;
    if (ok) {
        width = static_cast<int>(image->columns);
        height = static_cast<int>(image->rows);
        // DispatchImage writes into memory it is given, so the buffer needs its full size first.
        rgb.resize(static_cast<std::size_t>(width) * height * 3);
        ok = DispatchImage(image, 0, 0, image->columns, image->rows, "RGB", CharPixel, rgb.data(), &ex) != MagickFail;
    }
    // ReadImage can return a list of frames; only the first is exported, but all have to be freed.
    if (image)
        DestroyImageList(image);
    DestroyImageInfo(info);
    DestroyExceptionInfo(&ex);
    return ok;
}

std::vector<unsigned char> MakeProfile(Gamut gamut)
{
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE adobe = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    const cmsCIExyYTRIPLE p3 = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    // Adobe RGB's gamma of 563/256; Display P3 the sRGB curve.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = gamut == Gamut::AdobeRgb ? cmsBuildGamma(nullptr, 563.0 / 256.0)
                                                   : cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    // All three channels share one curve, so it is freed once, after the profile has been built
    // from it.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, gamut == Gamut::AdobeRgb ? &adobe : &p3, curves);
    cmsFreeToneCurve(curve);
    std::vector<unsigned char> bytes;
    cmsUInt32Number length = 0;
    // The first call, without a buffer, only measures; the second fills the bytes. If either the
    // profile or the measuring fails, the result is empty.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &length)) {
        bytes.resize(length);
        cmsSaveProfileToMem(profile, bytes.data(), &length);
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

// Converts one colour, three bytes in and three out. It needs the bytes of a valid RGB profile,
// such as MakeProfile returns.
void ProfileToSrgb(const std::vector<unsigned char>& profile, const unsigned char in[3], unsigned char out[3])
{
    cmsHPROFILE from = OpenProfile(profile);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Relative colorimetric intent maps the profile's white to sRGB white, so 255, 255, 255 stays
    // white.
    cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    // The last argument counts pixels, not bytes.
    cmsDoTransform(t, in, out, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(from);
}

bool WriteFlatWithProfile(const std::string& path, const char* format, int width, int height,
                          const unsigned char rgb[3], const std::vector<unsigned char>& profile, int thumbnailBox)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        std::memcpy(&pixels[i], rgb, 3);
    // HEIC is coded lossily at 90, so the decoded colour may differ slightly from rgb, whereas the
    // WebP branch below asks for 100 and is therefore lossless.
    if (std::strcmp(format, "HEIC") == 0)
        return WriteHeif(path, false, width, height, pixels, 90, thumbnailBox, &profile);
    // The profile goes in by the container's own writer, whatever the library's writer keeps.
    if (std::strcmp(format, "WEBP") == 0)
        return WriteMagick(path, format, width, height, pixels, 100, nullptr) &&
               (profile.empty() || AddWebpChunk(path, "ICCP", profile));
    return WriteMagick(path, format, width, height, pixels, 100, &profile);
}

// thumbRgb must hold width x height pixels like rgb, not the thumbnail's size, since it is scaled
// down while encoding. A thumbnailBox of 0 or less stores no thumbnail.
bool WriteHeicWithOwnThumbnail(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
                               const std::vector<unsigned char>& thumbRgb, int thumbnailBox)
{
    return WriteHeif(path, false, width, height, rgb, 90, thumbnailBox, nullptr, &thumbRgb);
}

// The file must already be a WebP. The number lands in byte 19, the low half of a SHORT stored
// high byte first, so orientation 6 is written as 0, 6; tagging again replaces the earlier tag.
bool TagWebpOrientation(const std::string& path, int orientation)
{
    // Exif as a big-endian TIFF structure with one field: the orientation (0x0112, a SHORT).
    const std::vector<unsigned char> exif = {'M', 'M', 0, 0x2a, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                                             0, static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0};
    return AddWebpChunk(path, "EXIF", exif);
}

} // namespace picturetypes
