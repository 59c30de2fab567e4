// Internal to the window layer: the pictures of an image list.
#pragma once

#include <QIcon>
#include <QImage>

#include "platform/window/ImageList.h"

namespace mvimg {
// The picture at index i with transparency (null image when out of range).
QImage ImageOf(HIMAGELIST list, int i);
// The named picture image i was drawn from (null for other images).
QIcon IconOf(HIMAGELIST list, int i);
// Draws image i at pt as a button shows it: as it is, or in the toolkit's disabled rendering of the
// same picture; a named picture shows at the screen's scale.
BOOL DrawButtonPicture(CImageList* list, CDC* pDC, int i, POINT pt, bool enabled);
QSize SizeOf(HIMAGELIST list);
// A new list holding one picture (a control's drag image); the caller deletes it.
CImageList* NewListOf(const QImage& image);
// The drag image begun, as it shows, for the toolkit's drag to carry at the pointer; from then on
// the layer's own window for it stays hidden until it is given back. False when none was begun.
bool TakeDragPixmap(QImage* image, QPoint* hotSpot);
void ReturnDragPixmap();
} // namespace mvimg
