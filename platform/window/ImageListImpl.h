// Internal to the window layer: the pictures of an image list.
#pragma once

#include <QImage>

#include "platform/window/ImageList.h"

namespace mvimg {
// The picture at index i with transparency (null image when out of range).
QImage ImageOf(HIMAGELIST list, int i);
QSize SizeOf(HIMAGELIST list);
} // namespace mvimg
