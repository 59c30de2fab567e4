/*
 * Turns raw RGBA bytes into a GraphicsMagick image and encodes it to disk, reducing library errors
 * to one bool.
 */
#include "MagickFixtures.h"

#include <magick/api.h>

#include <cstdio>

namespace dibtest {

bool WriteFixture(const std::string& path, const char* format, int width, int height,
                  const std::vector<unsigned char>& rgba, bool alpha, int quality)
{
    static bool initialised = false;
    if (!initialised) {
        InitializeMagick(nullptr);
        initialised = true;
    }
    ExceptionInfo ex;
    GetExceptionInfo(&ex);
    // Reads width * height * 4 bytes, so a 3 x 2 picture needs 24 in rgba.
    Image* image = ConstituteImage(static_cast<unsigned long>(width), static_cast<unsigned long>(height),
                                   "RGBA", CharPixel, rgba.data(), &ex);
    // Warnings rank below ErrorException and still pass.
    bool ok = image != nullptr && ex.severity < ErrorException;
    if (ok) {
        image->matte = alpha ? MagickTrue : MagickFalse;
        ImageInfo* info = CloneImageInfo(nullptr);
        info->quality = static_cast<unsigned long>(quality);
        // The prefix, as in "BMP3:out.bmp", picks the encoder whatever the path's extension.
        std::snprintf(image->filename, sizeof(image->filename), "%s:%s", format, path.c_str());
        ok = WriteImage(info, image) != MagickFalse && image->exception.severity < ErrorException;
        DestroyImageInfo(info);
    }
    // Outside the ok branch, since an image can exist despite an error.
    if (image)
        DestroyImage(image);
    DestroyExceptionInfo(&ex);
    return ok;
}

} // namespace dibtest
