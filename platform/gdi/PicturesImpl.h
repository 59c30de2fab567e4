// Internal to platform/: button pictures by name, from the desktop's icon theme or the program's own
// drawn pictures, and the bitmaps made of them.
#pragma once

#include <QIcon>
#include <QImage>

#include <vector>

#include "platform/base/Resource.h"

namespace mvpic {

// A picture by name as a resource module names it.
struct NamedPicture {
    CString name;
    HINSTANCE module = nullptr;
};

// The picture of a name, looked up once and kept: an icon of the desktop's theme (the freedesktop
// naming), of the fallback theme where the desktop's lacks it, or for a "mirovel-" name the
// program's own drawing (the module's "<name>.svg") unless the theme has one. A null icon when
// nobody has the name.
QIcon Named(const CString& name, HINSTANCE module);
// The strip's pictures side by side at its cell size, as a bitmap resource holds them: pixels the
// pictures leave clear are the light grey that marks transparency, with alpha 0.
QImage StripImage(const MvPictureStrip& strip, HINSTANCE module);
// Makes the toolkit's application object when there is none; false when the process has one
// without pictures (a program without a display).
bool HaveToolkit();
// Forgets the kept pictures, so that the next look-up follows a changed theme or palette.
void Forget();
// The pictures a bitmap was drawn from and the size of its cells; false for other bitmaps.
bool BitmapPictures(HBITMAP bitmap, std::vector<NamedPicture>* pictures, int* cellSize);
// The picture as the theme and palette have it now (null for an empty name).
QIcon IconOf(const NamedPicture& picture);

} // namespace mvpic
