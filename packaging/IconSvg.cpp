/*
 * Turns an image into SVG text: each row is scanned for runs of equal colour, and every run that
 * is not fully transparent becomes one rectangle a unit high.
 */
#include "packaging/IconSvg.h"

#include <QColor>
#include <QString>

namespace {

QString rectElement(int x, int y, int width, QRgb colour)
{
    QString element = QStringLiteral(R"(  <rect x="%1" y="%2" width="%3" height="1" fill="%4")")
                          .arg(x)
                          .arg(y)
                          .arg(width)
                          .arg(QColor::fromRgb(colour).name(QColor::HexRgb).toUpper());
    // The fill holds only red, green and blue, so alpha goes into its own attribute: 128 gives 128
    // / 255, written as 0.502.
    if (qAlpha(colour) != 255)
        element += QStringLiteral(R"( fill-opacity="%1")").arg(qAlpha(colour) / 255.0, 0, 'g', 4);
    return element + QStringLiteral("/>\n");
}

}  // namespace

QByteArray iconSvg(const QImage& pixels)
{
    const QImage image = pixels.convertToFormat(QImage::Format_ARGB32);
    QString svg = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                      "viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n")
                      .arg(image.width())
                      .arg(image.height());
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        while (x < image.width()) {
            const QRgb colour = image.pixel(x, y);
            int end = x + 1;
            // For five equal pixels starting at x = 3, end stops at 8 and the width is 8 - 3 = 5.
            while (end < image.width() && image.pixel(end, y) == colour)
                ++end;
            if (qAlpha(colour) != 0)
                svg += rectElement(x, y, end - x, colour);
            x = end;
        }
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}
