/*
 * Reads and writes PNG files through Qt, turning each failure into a sentence that names the file.
 * A read loads the whole file into memory, checks the signature, decodes from that buffer and then
 * looks at the raw header to tell whether the image is stored with a palette. A write goes through
 * a temporary file that takes the target's place only on commit.
 */
#include "PngFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace cli {

namespace {

// The eight signature bytes, then the IHDR chunk: its length, its type,
// width, height, bit depth and colour type.
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureSize = 8;
// The 8 signature bytes and the 4-byte length put the type at 12; type, width and height (4 bytes
// each) and the bit depth (1) put the colour type at 25.
constexpr qsizetype kChunkTypeAt = 12;
constexpr qsizetype kColourTypeAt = 25;
constexpr char kPaletteColourType = 3;

std::string quoted(const QString& path)
{
    return '"' + QFile::encodeName(path).toStdString() + '"';
}

}  // namespace

PngImage readPng(const QString& path)
{
    PngImage png;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        png.problem = quoted(path) + " cannot be read: " + file.errorString().toStdString() + ".";
        return png;
    }
    const QByteArray bytes = file.readAll();
    // readAll hands back what it got even when reading failed, so the error must be asked for
    // separately.
    if (file.error() != QFileDevice::NoError) {
        png.problem = quoted(path) + " cannot be read: " + file.errorString().toStdString() + ".";
        return png;
    }
    if (!bytes.startsWith(QByteArray(kSignature, kSignatureSize))) {
        png.problem = quoted(path) + " is not a PNG image.";
        return png;
    }

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    png.image = reader.read();
    if (png.image.isNull()) {
        png.problem = quoted(path) + " is not a readable PNG image: " + reader.errorString().toStdString() + ".";
        return png;
    }
    // The size test comes first because at() must stay inside the array.
    png.palette = bytes.size() > kColourTypeAt && bytes.mid(kChunkTypeAt, 4) == "IHDR" &&
                  bytes.at(kColourTypeAt) == kPaletteColourType;
    return png;
}

std::string writePng(const QString& path, const QImage& image)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return quoted(path) + " cannot be written: " + file.errorString().toStdString() + ".";
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        // Drops what was written so far, so a file already at path keeps its contents.
        file.cancelWriting();
        return quoted(path) + " cannot be written: " + writer.errorString().toStdString() + ".";
    }
    if (!file.commit()) {
        return quoted(path) + " cannot be written: " + file.errorString().toStdString() + ".";
    }
    return {};
}

}  // namespace cli
