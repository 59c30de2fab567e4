/*
 * Decodes WebP through libwebp and HEIF and AVIF through libheif into one 8-bit BGRA frame, and
 * turns embedded RGB profiles into sRGB with Little CMS. DecodeDirect clears the frame, picks the
 * codec's path by type and clears the frame again unless that path succeeds, so a caller never
 * sees a half-filled one. Both paths size the frame before writing pixels and convert colours
 * last, except that a WebP is then turned upright here, while libheif has already turned its
 * picture. DirectPing answers size and alpha from the same headers without decoding pixels.
 */
#include "dibcore/PhotoDecode.h"

#include <lcms2.h>
#include <libheif/heif.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace dibcore_io {

namespace photo_decode_impl {

constexpr std::size_t kIccHeaderBytes = 128;
constexpr std::size_t kIccColourSpaceAt = 16;

// Sets the sides and a zeroed buffer of four bytes a pixel together, so later code may take bgra
// to hold width x height x 4 bytes. False when memory runs out.
bool ResizeFrame(Decoded& out, int width, int height)
{
    out.width = width;
    out.height = height;
    try {
        // The cast comes first so that the whole product is taken in size_t: 30000 x 20000 x 4 is
        // 2.4 billion, more than an int holds.
        out.bgra.assign(static_cast<std::size_t>(width) * height * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// ---- WebP ----

// The embedded ICC profile of a WebP, converted from; none leaves the pixels as sRGB.
void ConvertWebpProfile(const BYTE* data, std::size_t size, Decoded& out)
{
    // The demuxer reads the caller's bytes in place, so data has to outlive it.
    const WebPData whole = {data, size};
    WebPDemuxer* demux = WebPDemux(&whole);
    if (demux == nullptr)
        return;
    WebPChunkIterator chunk;
    // Chunks are numbered from 1. The iterator is released only inside the branch, as it holds
    // something only after a successful get.
    if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) != 0 &&
        WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        ConvertBgraToSrgb(chunk.chunk.bytes, chunk.chunk.size, out);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
}

DirectResult DecodeWebp(const BYTE* data, std::size_t size, Decoded& out, int hintWidth, int hintHeight)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK)
        return DirectResult::Failed;
    // NotHandled makes DecodeBuffer go on to the image library's reader, whereas Failed would end
    // the decode there.
    if (config.input.has_animation)
        return DirectResult::NotHandled;
    const int orientation = FileOrientation(data, size, kTypeWebp);
    // The hint is for the upright picture; the decoder scales the stored one.
    if (OrientationSwapsSides(orientation))
        std::swap(hintWidth, hintHeight);
    int w = config.input.width;
    int h = config.input.height;
    // Each side is capped at the stored one, so a picture is never enlarged. Stored 4000 x 3000
    // with an orientation that swaps sides and an upright hint of 150 x 200: the hint becomes 200
    // x 150, and so does the decoded frame.
    if (hintWidth > 0 && hintHeight > 0 && (hintWidth < w || hintHeight < h)) {
        w = std::min(w, hintWidth);
        h = std::min(h, hintHeight);
        config.options.use_scaling = 1;
        config.options.scaled_width = w;
        config.options.scaled_height = h;
        // A thumbnail loses nothing to the simpler chroma upsampling nor to the skipped in-loop
        // filter, which only smooths block edges that the scaling averages away.
        config.options.no_fancy_upsampling = 1;
        config.options.bypass_filtering = 1;
    }
    if (!ResizeFrame(out, w, h))
        return DirectResult::Failed;
    config.output.colorspace = MODE_BGRA;
    // libwebp writes straight into out.bgra, so the vector must not be resized before the decode
    // ends. For 200 x 150 the stride is 800 and the size 120000 bytes.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out.bgra.data();
    config.output.u.RGBA.stride = w * 4;
    config.output.u.RGBA.size = out.bgra.size();
    const VP8StatusCode status = WebPDecode(data, size, &config);
    // Called before the status is looked at, so that both outcomes pass through it; the pixels are
    // external memory and stay with the vector.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return DirectResult::Failed;
    out.hasAlpha = config.input.has_alpha != 0;
    out.fileBitCount = out.hasAlpha ? 32 : 24;
    ConvertWebpProfile(data, size, out);
    return ApplyOrientation(out, orientation) ? DirectResult::Done : DirectResult::Failed;
}

// ---- HEIF, AVIF ----

// A libheif object, released by its own function when it goes.
template <typename T, auto Release> struct HeifOwned {
    // Open to libheif's functions, which store a new object through &p. That is done only while p
    // is null, since overwriting a held pointer would leak its object.
    T* p = nullptr;
    HeifOwned() = default;
    explicit HeifOwned(T* q) : p(q) {}
    // Two holders of one pointer would release it twice.
    HeifOwned(const HeifOwned&) = delete;
    HeifOwned& operator=(const HeifOwned&) = delete;
    ~HeifOwned()
    {
        if (p)
            Release(p);
    }
};
using HeifContextHolder = HeifOwned<heif_context, heif_context_free>;
using HeifHandleHolder = HeifOwned<heif_image_handle, heif_image_handle_release>;
using HeifImageHolder = HeifOwned<heif_image, heif_image_release>;

// The context refers to data without copying it, so the bytes must stay in place while file and
// the handles taken from it are in use. After a failure the caller's holders release whatever was
// opened.
bool OpenPrimary(const BYTE* data, std::size_t size, HeifContextHolder& file, HeifHandleHolder& primary)
{
    return file.p != nullptr &&
           heif_context_read_from_memory_without_copy(file.p, data, size, nullptr).code == heif_error_Ok &&
           heif_context_get_primary_image_handle(file.p, &primary.p).code == heif_error_Ok;
}

// The ICC profile of an image handle; empty when it has none (an nclx description is sRGB here).
std::vector<BYTE> HeifProfile(const heif_image_handle* handle)
{
    std::vector<BYTE> icc;
    const heif_color_profile_type kind = heif_image_handle_get_color_profile_type(handle);
    if (kind != heif_color_profile_type_prof && kind != heif_color_profile_type_rICC)
        return icc;
    icc.resize(heif_image_handle_get_raw_color_profile_size(handle));
    // An empty result makes the caller try the primary picture's profile or, failing that, skip
    // the conversion.
    if (icc.empty() || heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
        icc.clear();
    return icc;
}

// The smallest embedded thumbnail at least as large as the hint, or nothing.
bool PickThumbnail(const heif_image_handle* primary, int hintWidth, int hintHeight, HeifHandleHolder& picked)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0 || hintWidth <= 0 || hintHeight <= 0)
        return false;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    // The list may come back shorter than count, so the loop runs to listed.
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    long long best = 0;
    for (int i = 0; i < listed; ++i) {
        HeifHandleHolder thumb;
        if (heif_image_handle_get_thumbnail(primary, ids[i], &thumb.p).code != heif_error_Ok)
            continue;
        const int tw = heif_image_handle_get_width(thumb.p);
        const int th = heif_image_handle_get_height(thumb.p);
        const long long area = static_cast<long long>(tw) * th;
        // Zero in best means nothing is picked yet. With a hint of 160 x 120 and thumbnails of 120
        // x 90, 640 x 480 and 320 x 240, the first is too small, the second is taken, and the
        // third replaces it with its smaller area.
        if (tw >= hintWidth && th >= hintHeight && (best == 0 || area < best)) {
            best = area;
            // The swap hands the earlier pick to thumb, which releases it at the end of this pass.
            std::swap(picked.p, thumb.p);
        }
    }
    return picked.p != nullptr;
}

DirectResult DecodeHeif(const BYTE* data, std::size_t size, Decoded& out, int hintWidth, int hintHeight)
{
    HeifContextHolder file(heif_context_alloc());
    HeifHandleHolder primary;
    if (!OpenPrimary(data, size, file, primary))
        return DirectResult::Failed;
    HeifHandleHolder thumb;
    // Borrowed from thumb or primary, which both live to the end of the function.
    const heif_image_handle* handle =
        PickThumbnail(primary.p, hintWidth, hintHeight, thumb) ? thumb.p : primary.p;
    // A thumbnail without a profile of its own has its picture's colours.
    std::vector<BYTE> icc = HeifProfile(handle);
    if (icc.empty() && handle != primary.p)
        icc = HeifProfile(primary.p);
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    heif_decoding_options* options = heif_decoding_options_alloc();
    if (options == nullptr)
        return DirectResult::Failed;
    // The copy loop below reads one byte per channel, so deeper pictures must come out as 8 bits.
    options->convert_hdr_to_8bit = 1;
    // libheif turns, mirrors and crops the picture as the file says: its Exif orientation is
    // never applied again.
    HeifImageHolder image;
    const heif_error decoded = heif_decode_image(handle, &image.p, heif_colorspace_RGB,
                                                 alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                                 options);
    // Freed before the result is checked, so that no return below leaks it.
    heif_decoding_options_free(options);
    if (decoded.code != heif_error_Ok || image.p == nullptr)
        return DirectResult::Failed;
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.p, heif_channel_interleaved, &stride);
    // The sides are taken from the decoded image, not the handle, so the frame fits the pixels
    // that are copied.
    const int w = heif_image_get_width(image.p, heif_channel_interleaved);
    const int h = heif_image_get_height(image.p, heif_channel_interleaved);
    if (plane == nullptr || w <= 0 || h <= 0 || !ResizeFrame(out, w, h))
        return DirectResult::Failed;
    const int step = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the decoder's stride, which can be longer than w x step because of
        // padding.
        const uint8_t* s = plane + static_cast<std::size_t>(y) * stride;
        BYTE* d = out.bgra.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x, s += step, d += 4) {
            // libheif gives red first and the frame wants blue first; without alpha each pixel is
            // made opaque.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = alpha ? s[3] : 255;
        }
    }
    // The decoder's pixels go before the colours are converted.
    heif_image_release(image.p);
    // Cleared so that the holder does not release the image a second time.
    image.p = nullptr;
    out.hasAlpha = alpha;
    out.fileBitCount = alpha ? 32 : 24;
    ConvertBgraToSrgb(icc.data(), icc.size(), out);
    return DirectResult::Done;
}

} // namespace photo_decode_impl

// DecodeDirect sends every type accepted here other than WebP to DecodeHeif, so a further type
// needs its own branch there.
bool DecodedDirectly(int type)
{
    return type == kTypeWebp || type == kTypeHeif || type == kTypeAvif;
}

bool DirectPing(const BYTE* data, std::size_t size, int type, unsigned long& width, unsigned long& height,
                bool& alpha)
{
    using namespace photo_decode_impl;
    if (data == nullptr || size == 0)
        return false;
    if (type == kTypeWebp) {
        WebPBitstreamFeatures features;
        if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK)
            return false;
        width = static_cast<unsigned long>(features.width);
        height = static_cast<unsigned long>(features.height);
        alpha = features.has_alpha != 0;
        return true;
    }
    if (type != kTypeHeif && type != kTypeAvif)
        return false;
    HeifContextHolder file(heif_context_alloc());
    HeifHandleHolder primary;
    // The primary picture is measured even when a hint would later choose a thumbnail, so
    // PlanDecode budgets for the full size.
    if (!OpenPrimary(data, size, file, primary))
        return false;
    width = static_cast<unsigned long>(heif_image_handle_get_width(primary.p));
    height = static_cast<unsigned long>(heif_image_handle_get_height(primary.p));
    alpha = heif_image_handle_has_alpha_channel(primary.p) != 0;
    // Width, height and alpha are already written at this point; a caller must go by the result,
    // not by their values.
    return width > 0 && height > 0;
}

DirectResult DecodeDirect(const BYTE* data, std::size_t size, int type, Decoded& out, int hintWidth,
                          int hintHeight)
{
    using namespace photo_decode_impl;
    out = Decoded{};
    if (data == nullptr || size == 0 || !DecodedDirectly(type))
        return DirectResult::NotHandled;
    const DirectResult result = type == kTypeWebp ? DecodeWebp(data, size, out, hintWidth, hintHeight)
                                                  : DecodeHeif(data, size, out, hintWidth, hintHeight);
    if (result != DirectResult::Done)
        out = Decoded{};
    return result;
}

void ConvertBgraToSrgb(const BYTE* icc, std::size_t iccBytes, Decoded& frame)
{
    using namespace photo_decode_impl;
    // The length test comes first, so the four bytes at 16 to 19 are within the profile when
    // compared.
    if (icc == nullptr || iccBytes < kIccHeaderBytes || std::memcmp(icc + kIccColourSpaceAt, "RGB ", 4) != 0 ||
        frame.bgra.empty())
        return;
    cmsHPROFILE from = cmsOpenProfileFromMem(icc, static_cast<cmsUInt32Number>(iccBytes));
    if (from == nullptr)
        return;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // The intent the image library takes for the other types' profiles.
    cmsHTRANSFORM t = srgb ? cmsCreateTransform(from, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                                cmsFLAGS_COPY_ALPHA)
                           : nullptr;
    // With no transform the pixels stay as they were, but the profiles opened above are still
    // closed below.
    if (t != nullptr) {
        const std::size_t rowPixels = static_cast<std::size_t>(frame.width);
        for (int y = 0; y < frame.height; ++y) {
            BYTE* row = frame.bgra.data() + static_cast<std::size_t>(y) * rowPixels * 4;
            // Source and target are the same row, which works because both sides use the same
            // four-byte pixel layout.
            cmsDoTransform(t, row, row, static_cast<cmsUInt32Number>(rowPixels));
        }
        cmsDeleteTransform(t);
    }
    if (srgb)
        cmsCloseProfile(srgb);
    cmsCloseProfile(from);
}

} // namespace dibcore_io
