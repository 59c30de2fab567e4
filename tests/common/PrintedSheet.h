// A printed PDF read back as pixels (pdftoppm) and probed for the screen's transparency pattern,
// for the tests that print the page, whether through the layer or through the real dialog.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdlib>
#include <string>

namespace mvtest {

// The PDF's first page at dpi, written beside base as base.png; a null picture when it could not
// be rendered.
inline QImage RenderPdfPage(const std::string& pdf, const std::string& base, int dpi)
{
    const std::string cmd = "pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdf + "' '" +
                            base + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return QImage();
    return QImage(QString::fromStdString(base + ".png"));
}

// Whether a pixel is one the transparency pattern's squares leave on paper: neutral grey clearly
// darker than the sheet. Coloured objects and their blended edges are never neutral.
inline bool PatternPixel(QRgb p)
{
    const QColor c(p);
    return std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12 && c.red() < 240;
}

// Pattern pixels in the picture, leaving out those inside `except` (an object that may hold greys
// of its own).
inline int PatternPixels(const QImage& png, const QRect& except = QRect())
{
    int grey = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            grey += !except.contains(x, y) && PatternPixel(png.pixel(x, y));
    return grey;
}

} // namespace mvtest
