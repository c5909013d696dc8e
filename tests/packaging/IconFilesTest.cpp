// The icon files of the menu entry against the window icon they are drawn
// from: every bitmap size and the scalable drawing must show the same pixels.

#include "packaging/IconSvg.h"
#include "ui/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Transparent pixels compare equal whatever colour they carry.
QRgb normalised(QRgb pixel)
{
    // qRgba(0, 0, 255, 0) becomes 0, the same as any other fully transparent pixel, while a pixel
    // with alpha 1 keeps its colour.
    return qAlpha(pixel) == 0 ? 0 : pixel;
}

// Paints the rectangles of an icon drawing onto a transparent image of the
// drawing's size, as a renderer with crisp edges does. A pixel covered
// twice is a fault of the drawing and fails the test.
QImage rasterise(const QByteArray& svg)
{
    QImage image;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        // toInt() gives 0 for an attribute that is absent or not a whole number, so "1.5" counts
        // as 0.
        const auto number = [&](const char* name) { return attributes.value(QLatin1String(name)).toInt(); };
        if (xml.name() == QLatin1String("svg")) {
            // With a viewBox equal to the size, one unit of the drawing is one pixel, and the
            // rectangles can be painted without scaling.
            EXPECT_EQ(attributes.value(QLatin1String("viewBox")),
                      QStringLiteral("0 0 %1 %2").arg(number("width")).arg(number("height")));
            image = QImage(number("width"), number("height"), QImage::Format_ARGB32);
            // A new QImage has undefined contents, and the drawn-twice check below needs alpha 0
            // everywhere at the start.
            image.fill(Qt::transparent);
        } else if (xml.name() == QLatin1String("rect")) {
            const QColor fill(attributes.value(QLatin1String("fill")));
            EXPECT_TRUE(fill.isValid());
            // Rounding restores the byte from a shortened decimal: 0.50196 * 255 is 127.9998 and
            // becomes 128, where cutting off would give 127. Without the attribute the rectangle
            // is opaque.
            const int alpha = attributes.hasAttribute(QLatin1String("fill-opacity"))
                                  ? int(std::lround(attributes.value(QLatin1String("fill-opacity")).toDouble() * 255))
                                  : 255;
            const QRect rect(number("x"), number("y"), number("width"), number("height"));
            EXPECT_TRUE(image.rect().contains(rect)) << "rectangle outside the drawing";
            // QRect's bottom() and right() are the last row and column inside the rectangle, hence
            // <= in both loops.
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << "pixel (" << x << ", " << y << ") drawn twice";
                    image.setPixel(x, y, qRgba(fill.red(), fill.green(), fill.blue(), alpha));
                }
            }
        } else {
            ADD_FAILURE() << "unexpected element " << xml.name().toString().toStdString();
        }
    }
    // A syntax error also makes atEnd() true, so a broken drawing would otherwise pass for a
    // finished one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return image;
}

void expectSamePixels(const QImage& actual, const QImage& expected)
{
    // A fatal assertion leaves only this function, and the calling test goes on. The sizes are
    // checked first because the loops use the expected size to read both images.
    ASSERT_EQ(actual.size(), expected.size());
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < e.height(); ++y)
        for (int x = 0; x < e.width(); ++x)
            ASSERT_EQ(normalised(a.pixel(x, y)), normalised(e.pixel(x, y))) << "at (" << x << ", " << y << ")";
}

int runMakeIcons(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(BRIMVALE_MAKE_ICONS), arguments);
    // -1 stands for a program that did not start, crashed or took over 30 seconds, which keeps
    // these cases apart from the exit codes 0 and 2 the tests ask for.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one look the same to the caller, which has to check for an
    // empty result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(IconSvg, KeepsTheColourAndOpacityOfEveryPixel)
{
    // Runs of one colour, neighbours that differ only in opacity, and
    // transparent pixels that still carry a colour.
    QImage image(6, 3, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int x = 0; x < 6; ++x)
        image.setPixel(x, 0, qRgba(255, 0, 0, 255));
    // Three neighbours share one colour with alpha 255, 128 and 1. Joining them by colour alone
    // would lose the opacities.
    image.setPixel(1, 1, qRgba(255, 192, 128, 255));
    image.setPixel(2, 1, qRgba(255, 192, 128, 128));
    image.setPixel(3, 1, qRgba(255, 192, 128, 1));
    image.setPixel(4, 1, qRgba(0, 0, 255, 0));
    // Two black pixels at the ends of a row with four transparent ones between them, which must
    // not be joined into one run.
    image.setPixel(0, 2, qRgba(0, 0, 0, 255));
    image.setPixel(5, 2, qRgba(0, 0, 0, 255));

    expectSamePixels(rasterise(iconSvg(image)), image);
}

TEST(IconFiles, EveryFileShowsTheWindowIcon)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ASSERT_EQ(runMakeIcons({out.path(), QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("48"),
                            QStringLiteral("128")}),
              0);

    for (int size : {16, 32, 48, 128}) {
        SCOPED_TRACE(size);
        const QImage png(QStringLiteral("%1/hicolor/%2x%2/apps/brimvale-sprite-editor.png").arg(out.path()).arg(size));
        ASSERT_FALSE(png.isNull());
        expectSamePixels(png, ui::appIconImage(size));
    }

    const QByteArray svg = contentsOf(out.path() + QStringLiteral("/hicolor/scalable/apps/brimvale-sprite-editor.svg"));
    ASSERT_FALSE(svg.isEmpty());
    // The drawing is compared at size 16, so its width and height must be 16 as well; another size
    // fails before any pixel is compared.
    expectSamePixels(rasterise(svg), ui::appIconImage(16));
}

TEST(IconFiles, SizesThatAreNotWholeMultiplesOfTheSpriteAreRefused)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // 20 is no multiple of 16, 0 and -16 are multiples but not usable sizes, and "16px" is not a
    // number.
    for (const char* size : {"20", "0", "-16", "16px"}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(runMakeIcons({out.path(), QString::fromLatin1(size)}), 2);
    }
    // A good size ahead of a bad one must not be written either; the empty folder at the end
    // proves that all sizes are checked before the first file is made.
    EXPECT_EQ(runMakeIcons({out.path(), QStringLiteral("16"), QStringLiteral("20")}), 2);
    EXPECT_EQ(runMakeIcons({out.path()}), 2);
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

}  // namespace
