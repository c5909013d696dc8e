#pragma once

#include <QImage>
#include <QString>

#include <string>

namespace cli {

struct PngImage {
    QImage image;
    bool palette = false;  // stored with a palette (PNG colour type 3)
    std::string problem;   // empty when the image was read
};

// Reads a PNG file, and only a PNG file. Whether the file holds a palette
// is read from its header, since Qt hands small grey images over as
// palette images too, with black first, the reverse of the Game Boy order.
PngImage readPng(const QString& path);

// Writes the image as a PNG through a temporary file that replaces path
// only once it is complete. Empty on success, else what went wrong.
std::string writePng(const QString& path, const QImage& image);

}  // namespace cli
