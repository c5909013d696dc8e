/*
 * Models a sprite editor in memory: 64-byte frames kept in ROM images, a four-colour palette with
 * text and scroll controls, and a 128 by 128 pixel canvas. Frame commands take the frame from the
 * first character of framePos, add it to the entry's base offset and copy bytes between a
 * RomModel's content and sprite. Painting changes sprite and canvas together. The palette controls
 * call one another until text, scroll and swatch agree; their edits reach palette when a frame is
 * next read. Choose colours through swatchDown, because both painting and component edits index by
 * curColor.
 */
#include "tests/model/ReferenceModel.h"

#include <algorithm>
#include <cmath>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace model {

namespace {

// Frame 0 of every catalogue entry, in list order, as the catalogue table lists them.
constexpr std::array<std::int32_t, kEntryCount> kBaseOffsets = {
    786432, 786816, 787392, 787776, 788160, 788544, 788928, 789312, 789696, 790080, 790464, 790848,
    791232, 791616, 792000, 792576, 792960, 793344, 793728, 794112, 794496, 794880, 795264, 795648,
    796416, 796800, 797184, 797568, 797952, 798336, 798720, 799104, 799488, 799872, 800256, 800640,
    801024, 801408, 801792, 802176, 802560, 805248, 805632, 806016, 806592, 806976, 807360, 807744,
    808128, 808512, 808896, 809664, 810048, 810432, 810816, 812160, 812544, 812928, 813312, 813696,
    814080, 814464, 814848, 815232, 815616, 816000, 816384, 816768,
};

// Holds the same colours as kDefaultRGB with red in the low byte: {255, 192, 128} is 0x80C0FF.
// Change the two tables together, since swatchDown takes foreColor from one and the texts from the
// other.
constexpr std::array<Colour, 4> kDefaultPalette = {0xFFFFFF, 0x80C0FF, 0x0000FF, 0x000000};
constexpr std::array<std::array<int, 3>, 4> kDefaultRGB = {{{255, 255, 255}, {255, 192, 128}, {255, 0, 0}, {0, 0, 0}}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal point is always ".", whatever locale the test runs under.
double parseDecimal(const std::string& number)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(number.c_str(), nullptr, cLocale);
}

}  // namespace

// An entry outside 0..67 throws std::out_of_range; -1 does too, as it becomes a huge index.
std::int32_t baseOffset(int entry) { return kBaseOffsets.at(std::size_t(entry)); }

double leadingNumber(const QString& text)
{
    std::string s;
    s.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t') continue;
        // Anything outside ASCII ends a number; a stand-in keeps the place.
        s.push_back(c.unicode() < 0x80 ? char(c.unicode()) : '\x7f');
    }

    std::size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number.push_back(s[i++]);
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "." and "+"
    // give 0.
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        number.push_back(s[i++]);
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        number.push_back(s[i++]);
        while (i < s.size() && isDigit(s[i])) {
            number.push_back(s[i++]);
            ++digits;
        }
    }
    if (digits == 0) return 0.0;

    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent is read ahead with its own index and joined only once a digit is found:
        // "2.5e1" gives 25, but "2E+" stays 2.
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) exponent.push_back(s[j++]);
            number += exponent;
        }
    }
    return parseDecimal(number);
}

int componentOf(const QString& text)
{
    const double rounded = std::nearbyint(leadingNumber(text));
    // Both bounds are settled before the cast, because converting an infinity or a huge double to
    // int is undefined.
    if (!(rounded > 0.0)) return 0;
    if (rounded >= 255.0) return 255;
    return int(rounded);
}

bool RomModel::holdsFrameAt(std::int64_t offset) const
{
    // Tests length, not content.size(), because content keeps the bytes beyond a truncation. A
    // frame at 786432 needs a length of at least 786496. Loading and saving share this test, so a
    // read-only file makes both warn.
    return kind == FileKind::Regular && writable && offset >= 0 && offset + kFrameBytes <= std::int64_t(length);
}

EditorModel::EditorModel(Colour blankCanvas) : canvas(std::size_t(kCanvasSize * kCanvasSize), blankCanvas)
{
    palette = kDefaultPalette;
    paletteRGB = kDefaultRGB;
    swatch = kDefaultPalette;
    // Must follow the palette assignments. It also fills the texts and scroll values, here "255"
    // and 255 for each channel.
    swatchDown(0, true);
}

// The pointer leads into roms and is lost when that vector reallocates. An unknown path gives
// nullptr, which the frame commands turn into a warning.
RomModel* EditorModel::rom(const QString& path)
{
    for (RomModel& r : roms)
        if (r.path == path) return &r;
    return nullptr;
}

std::optional<int> EditorModel::frameNumber() const
{
    if (fileName.isEmpty() || entry < 0) return std::nullopt;
    // Only the first character counts: "3/5" is frame 3, and the initial "0/0" is frame 0.
    return int(leadingNumber(framePos.left(1)));
}

Outcome EditorModel::load()
{
    if (!frameNumber()) return Outcome::nothing();
    return readFrame(0);
}

Outcome EditorModel::forward()
{
    const auto n = frameNumber();
    // Frame 5 is the last, so readFrame is asked for 5 at most.
    if (!n || framePos.startsWith(u'5')) return Outcome::nothing();
    return readFrame(*n + 1);
}

Outcome EditorModel::backward()
{
    const auto n = frameNumber();
    if (!n || framePos.startsWith(u'0')) return Outcome::nothing();
    return readFrame(*n - 1);
}

Outcome EditorModel::readFrame(int frame)
{
    // For entry 0, frame 5 starts at 786432 + 320 = 786752 and ends at 786816, where entry 1
    // begins.
    const std::int64_t offset = std::int64_t(baseOffset(entry)) + kFrameBytes * frame;
    const RomModel* file = rom(fileName);
    // Nothing has been assigned yet, so a refused read leaves sprite, colours, canvas and texts as
    // they were.
    if (!file || !file->holdsFrameAt(offset)) return Outcome::warning(fileName);

    // Has to come before drawWholeFrame, which colours cells from palette.
    palette = swatch;
    std::copy_n(file->content.begin() + std::ptrdiff_t(offset), kFrameBytes, sprite.begin());
    drawWholeFrame();
    // Shows the entry's base, not the frame's own offset: entry 0 reads 0x0C0000 on all six
    // frames.
    address = QString::asprintf("0x%06X", unsigned(baseOffset(entry)));
    framePos = QString::number(frame) + QStringLiteral("/5");
    return Outcome::done();
}

Outcome EditorModel::save()
{
    const auto n = frameNumber();
    if (!n) return Outcome::nothing();
    const std::int64_t offset = std::int64_t(baseOffset(entry)) + kFrameBytes * *n;
    RomModel* file = rom(fileName);
    if (!file || !file->holdsFrameAt(offset)) return Outcome::warning(fileName);
    std::copy(sprite.begin(), sprite.end(), file->content.begin() + std::ptrdiff_t(offset));
    return Outcome::done();
}

int EditorModel::pixelIndex(int x, int y) const
{
    // Four 16-byte tiles make the frame, two above two, with a byte pair per row. Pixel (8, 2) is
    // in tile 1, so its pair starts at 16 + 4 = 20 and its bit is 7. The first byte weighs 1, the
    // second 2.
    const int tile = (y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0);
    const int low = tile * 16 + 2 * (y % 8);
    const int bit = 7 - x % 8;
    return ((sprite[std::size_t(low)] >> bit) & 1) + 2 * ((sprite[std::size_t(low + 1)] >> bit) & 1);
}

void EditorModel::drawWholeFrame()
{
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) fillCell(x, y, palette[std::size_t(pixelIndex(x, y))]);
}

void EditorModel::fillCell(int cellX, int cellY, Colour colour)
{
    for (int y = cellY * 8; y < cellY * 8 + 8; ++y)
        std::fill_n(canvas.begin() + y * kCanvasSize + cellX * 8, 8, colour);
}

void EditorModel::cursorMove(int dx, int dy)
{
    cursorX = std::clamp(cursorX + dx, 0, 15);
    cursorY = std::clamp(cursorY + dy, 0, 15);
}

// Adding 4 aims at the middle of the cell, so a key press takes the same path as a mouse press.
void EditorModel::cursorPaint() { canvasDown(float(cursorX * 8 + 4), float(cursorY * 8 + 4)); }

void EditorModel::canvasDown(float x, float y)
{
    // Written as a negated range so that a NaN coordinate is refused as well.
    if (!(x >= 0.0f && x < 128.0f && y >= 0.0f && y < 128.0f)) return;
    // Dividing a float by 8 is exact, so the floor names the cell.
    const int cellX = int(std::floor(x / 8.0f));
    const int cellY = int(std::floor(y / 8.0f));
    // The same layout as in pixelIndex; the two must change together.
    const int tile = (cellY >= 8 ? 2 : 0) + (cellX >= 8 ? 1 : 0);
    const std::size_t low = std::size_t(tile * 16 + 2 * (cellY % 8));
    const int bit = 7 - cellX % 8;
    const auto put = [bit](std::uint8_t& byte, int value) {
        byte = std::uint8_t(value ? byte | (1 << bit) : byte & ~(1 << bit));
    };
    put(sprite[low], curColor & 1);
    put(sprite[low + 1], curColor >> 1);
    // Uses swatch, so an edited colour shows in newly painted cells while older cells keep theirs
    // until the next frame is read.
    fillCell(cellX, cellY, swatch[std::size_t(curColor)]);
}

void EditorModel::canvasMove(bool anyButtonHeld, float x, float y)
{
    if (anyButtonHeld) canvasDown(x, y);
}

void EditorModel::swatchDown(int index, bool leftButton)
{
    if (!leftButton) return;
    curColor = index;
    foreColor = swatch[std::size_t(index)];
    const std::array<int, 3> entryRGB = paletteRGB[std::size_t(index)];
    for (int ch = 0; ch < 3; ++ch) programText(ch, QString::number(entryRGB[std::size_t(ch)]));
}

void EditorModel::scrollBarSet(int channel, int value)
{
    value = std::clamp(value, 0, 255);
    // This test and the one in programText end the mutual calls. With scroll at 12, the text "07"
    // sets scroll to 7, which rewrites the text as "7"; that asks for 7 again and stops here.
    if (value == scroll[std::size_t(channel)]) return;
    scroll[std::size_t(channel)] = value;
    scrollChanged(channel);
}

void EditorModel::thumbDragged(int channel, int finalValue)
{
    // Skips the equality test, so a drag ending on the old value still rewrites the text: "7.4"
    // becomes "7".
    scroll[std::size_t(channel)] = finalValue;
    scrollChanged(channel);
}

void EditorModel::userText(int channel, const QString& newText)
{
    text[std::size_t(channel)] = newText;
    textChanged(channel);
}

void EditorModel::programText(int channel, const QString& newText)
{
    if (text[std::size_t(channel)] == newText) return;
    text[std::size_t(channel)] = newText;
    textChanged(channel);
}

void EditorModel::textChanged(int channel) { scrollBarSet(channel, componentOf(text[std::size_t(channel)])); }

void EditorModel::scrollChanged(int channel)
{
    // The text must be updated first, because the components below are read back from the texts.
    programText(channel, QString::number(scroll[std::size_t(channel)]));
    paletteRGB[std::size_t(curColor)][std::size_t(channel)] = componentOf(text[std::size_t(channel)]);
    swatch[std::size_t(curColor)] = rgb(componentOf(text[0]), componentOf(text[1]), componentOf(text[2]));
}

}  // namespace model
