// Internal to platform/ and textctl/: drawing with the toolkit's own painter on a device context,
// for code that lays text out with the toolkit's text engine.
#pragma once

#include <QPainter>
#include <QTransform>

#include <functional>

class CDC;

// Runs paint with a painter on the context's pixels: the painter works in device pixels and is
// clipped to what the context may touch; logicalToDevice maps the context's logical units (its
// mapping mode, origins and any playback of a recording) to those pixels. A recording context
// keeps the call and runs it again at every playback, scaled like every other recorded call.
// FALSE when the context has nothing to draw on.
using MvPaintFunction = std::function<void(QPainter& painter, const QTransform& logicalToDevice)>;
BOOL MvPaintOnDC(CDC* pDC, const MvPaintFunction& paint);
