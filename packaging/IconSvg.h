#pragma once

#include <QByteArray>
#include <QImage>

// The icon as an SVG drawing of width x height units, one unit per pixel of
// the given image: each run of equal colour along a row becomes one
// rectangle, and fully transparent pixels are left out. Drawn with crisp
// edges, it scales by whole units just like the bitmap sizes of the icon.
QByteArray iconSvg(const QImage& pixels);
