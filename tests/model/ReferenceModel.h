#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// An executable description of what the editor window must do, kept apart
// from the program: its own offset table, its own number reader, plain bit
// arithmetic for pixels and a byte image of every ROM file it knows.
namespace model {

constexpr int kEntryCount = 68;
constexpr int kFrameBytes = 64;
constexpr int kCanvasSize = 128;

// 0x00BBGGRR, red in the lowest byte.
using Colour = std::uint32_t;

constexpr Colour rgb(int red, int green, int blue)
{
    return Colour(red) | Colour(green) << 8 | Colour(blue) << 16;
}

// Byte offset of frame 0 of catalogue entry 0..67.
std::int32_t baseOffset(int entry);

// The leading decimal number of a text: blanks (space, tab) anywhere are
// skipped, then sign, digits, ".", fraction and an exponent with at least one
// digit; no number is 0, a value beyond the double range is an infinity.
double leadingNumber(const QString& text);

// The colour component a text box stands for: the leading number rounded to
// the nearest integer, halves to even, then held within 0..255.
int componentOf(const QString& text);

enum class FileKind { Missing, Regular, Directory };

// What the test has put at one path. The file holds content[0, length) when
// it is a regular file; content keeps the bytes beyond a truncation and across
// a deletion so that the file can be put back as it was.
struct RomModel {
    QString path;
    std::vector<std::uint8_t> content;
    std::size_t length = 0;
    FileKind kind = FileKind::Missing;
    bool writable = true;

    bool holdsFrameAt(std::int64_t offset) const;
};

// How a command ended, as the window must show it.
struct Outcome {
    enum Kind { Nothing, Done, Warning } kind = Nothing;
    QString path;  // the file a warning names

    static Outcome nothing() { return {Nothing, {}}; }
    static Outcome done() { return {Done, {}}; }
    static Outcome warning(const QString& path) { return {Warning, path}; }
};

// The window's state as the user can see it, plus the shared editing state,
// after start-up. Every operation is one user action and runs the nested
// change handling the window design prescribes.
class EditorModel {
public:
    explicit EditorModel(Colour blankCanvas);

    // Shared editing state.
    std::array<std::uint8_t, kFrameBytes> sprite{};
    std::array<Colour, 4> palette{};
    std::array<std::array<int, 3>, 4> paletteRGB{};
    int curColor = 0;

    // Controls.
    std::array<Colour, 4> swatch{};
    Colour foreColor = 0;
    std::array<int, 3> scroll{};
    std::array<QString, 3> text;
    QString address = QStringLiteral("0x000000");
    QString framePos = QStringLiteral("0/0");
    int entry = -1;
    QString fileName;
    std::vector<Colour> canvas;

    std::vector<RomModel> roms;

    RomModel* rom(const QString& path);

    // Frame commands.
    Outcome load();
    Outcome forward();
    Outcome backward();
    Outcome save();

    // Palette editor. Channel 0 red, 1 green, 2 blue.
    void swatchDown(int index, bool leftButton);
    void scrollBarSet(int channel, int value);
    void thumbDragged(int channel, int finalValue);
    void userText(int channel, const QString& newText);

    // Painting.
    void canvasDown(float x, float y);
    void canvasMove(bool anyButtonHeld, float x, float y);

    // Painting from the keyboard: the canvas's cell cursor, which starts on
    // the top-left cell, moves with the arrow keys within the 16 x 16 cells,
    // and Space paints its cell as a press in it does.
    int cursorX = 0;
    int cursorY = 0;
    void cursorMove(int dx, int dy);
    void cursorPaint();

    int pixelIndex(int x, int y) const;

private:
    std::optional<int> frameNumber() const;
    Outcome readFrame(int frame);
    void drawWholeFrame();
    void fillCell(int cellX, int cellY, Colour colour);

    void programText(int channel, const QString& newText);
    void textChanged(int channel);
    void scrollChanged(int channel);
};

}  // namespace model
