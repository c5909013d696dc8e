// brimvale-make-icons: writes the editor's icon into an icon theme tree,
// from the same pixels as the window icon, so that the menu entry and the
// window show the same picture and no bitmap is kept by hand.
//
//   brimvale-make-icons OUTDIR SIZE...
//
// writes OUTDIR/hicolor/SIZExSIZE/apps/brimvale-sprite-editor.png for each
// SIZE and OUTDIR/hicolor/scalable/apps/brimvale-sprite-editor.svg.

#include "packaging/IconSvg.h"
#include "ui/AppIcon.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QString>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

constexpr int kSpriteSize = 16;
const QString kIconName = QStringLiteral("brimvale-sprite-editor");

bool fail(const QString& message)
{
    std::fprintf(stderr, "brimvale-make-icons: %s\n", qPrintable(message));
    return false;
}

// The icon is the 16 x 16 sprite enlarged by whole pixels, so only whole
// multiples of 16 keep every pixel square and sharp.
bool readSize(std::string_view text, int& size)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    return error == std::errc() && end == text.data() + text.size() && size > 0 && size % kSpriteSize == 0;
}

bool writeFile(const QString& directory, const QString& fileName, const QByteArray& contents)
{
    if (!QDir().mkpath(directory))
        return fail(QStringLiteral("cannot create the folder %1").arg(directory));
    QSaveFile file(directory + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    return true;
}

bool writePng(const QString& themeDir, int size)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !ui::appIconImage(size).save(&buffer, "PNG"))
        return fail(QStringLiteral("cannot encode the %1 x %1 icon as PNG").arg(size));
    return writeFile(QStringLiteral("%1/%2x%2/apps").arg(themeDir).arg(size), kIconName + QStringLiteral(".png"), png);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "Usage: brimvale-make-icons OUTDIR SIZE...\n");
        return 2;
    }
    // Every size is read before anything is written, so that a wrong one
    // leaves no half-made tree behind.
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        int size = 0;
        if (!readSize(argv[i], size)) {
            std::fprintf(stderr, "brimvale-make-icons: size \"%s\" is not a positive multiple of %d\n", argv[i],
                         kSpriteSize);
            return 2;
        }
        sizes.push_back(size);
    }
    const QString themeDir = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    for (int size : sizes) {
        if (!writePng(themeDir, size))
            return 1;
    }
    const QByteArray svg = iconSvg(ui::appIconImage(kSpriteSize));
    if (!writeFile(themeDir + QStringLiteral("/scalable/apps"), kIconName + QStringLiteral(".svg"), svg))
        return 1;
    return 0;
}
