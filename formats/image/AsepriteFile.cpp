/*
 * Reads an Aseprite file into one image, its frames stacked top to bottom, and writes a palette
 * image out as such a file. Reading has two passes: takeChunks hands each chunk to a function that
 * adds to one File, where cels rely on layers and frames read before them; then composeFrame lays
 * the cels of each chosen frame over one another and imageOf joins the results. The parsing
 * helpers return an empty string on success, or the reason for a refusal. Tiles, partial layer
 * opacity and blending that would change a pixel are refused, not approximated.
 */
#include "formats/image/AsepriteFile.h"

#include "core/Quoted.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace formats::image {

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kFrameHeaderBytes = 16;
// The size a chunk states counts these bytes too, so the least valid size is 6.
constexpr std::size_t kChunkHeaderBytes = 6;
constexpr std::uint16_t kFileMagic = 0xA5E0;
constexpr std::uint16_t kFrameMagic = 0xF1FA;

constexpr std::uint16_t kOldPaletteChunk = 0x0004;
constexpr std::uint16_t kOldSixBitPaletteChunk = 0x0011;
constexpr std::uint16_t kLayerChunk = 0x2004;
constexpr std::uint16_t kCelChunk = 0x2005;
constexpr std::uint16_t kTagsChunk = 0x2018;
constexpr std::uint16_t kPaletteChunk = 0x2019;

// Bits of the file header's flags. Without the first, a layer's stored opacity is passed over and
// taken as 255; without the second, the opacity and blend mode of groups are passed over.
constexpr std::uint32_t kLayerOpacityValid = 1;
constexpr std::uint32_t kGroupOpacityValid = 2;

// Bits of Layer::flags. A layer without the visible bit is left out, and a group without it takes
// everything inside it along.
constexpr int kLayerVisible = 1;
constexpr int kLayerEditable = 2;
constexpr int kLayerBackground = 8;
constexpr int kImageLayer = 0;
constexpr int kGroupLayer = 1;
constexpr int kTilemapLayer = 2;

constexpr int kRawCel = 0;
constexpr int kLinkedCel = 1;
constexpr int kCompressedCel = 2;
constexpr int kTilemapCel = 3;

// Every colour a palette may hold; a larger claim is refused before room is made.
constexpr std::uint32_t kMostPaletteColours = 65536;

// The order is that of the file's blend mode numbers, since blendModeName uses the number as the
// index.
constexpr std::array<const char*, 19> kBlendModes = {
    "normal",      "multiply",   "screen",     "overlay",    "darken",     "lighten",   "colour dodge",
    "colour burn", "hard light", "soft light", "difference", "exclusion",  "hue",       "saturation",
    "colour",      "luminosity", "addition",   "subtract",   "divide"};

std::string blendModeName(int mode)
{
    // A number past the table is still named, as "number 19", so that a refusal can report a mode
    // that has no name here.
    return mode >= 0 && static_cast<std::size_t>(mode) < kBlendModes.size() ? std::string(kBlendModes[static_cast<std::size_t>(mode)])
                                                                            : "number " + std::to_string(mode);
}

// A layer's name as messages show it, whatever bytes the file holds.
std::string quotedName(const std::string& name)
{
    return modCore::quoted(name);
}

// Little-endian fields read in turn from a span; a read past its end leaves
// the field zero and marks the reader short, for the caller to refuse.
class Fields {
public:
    // Holds a view and no copy, so the bytes have to outlive the reader.
    explicit Fields(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t byte() { return static_cast<std::uint8_t>(take(1)); }
    std::uint16_t word() { return static_cast<std::uint16_t>(take(2)); }
    std::int16_t signedWord() { return static_cast<std::int16_t>(take(2)); }
    std::uint32_t dword() { return static_cast<std::uint32_t>(take(4)); }
    void skip(std::size_t count)
    {
        // After a short read the reader stands at the end, so the numbers read after it are zero
        // too. A caller can therefore read a run of fields and ask isShort once, before it uses
        // them.
        if (count > left()) {
            short_ = true;
            at_ = bytes_.size();
            return;
        }
        at_ += count;
    }
    std::string text()
    {
        // The length counts bytes and has 16 bits. If the length itself is cut off, it reads as 0
        // and the text is empty, with the reader marked short by word.
        const std::size_t length = word();
        if (length > left()) {
            short_ = true;
            at_ = bytes_.size();
            return {};
        }
        std::string value(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        return value;
    }
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(at_); }
    std::size_t left() const { return bytes_.size() - at_; }
    bool isShort() const { return short_; }

private:
    std::uint64_t take(std::size_t count)
    {
        if (count > left()) {
            short_ = true;
            at_ = bytes_.size();
            return 0;
        }
        // Joins the bytes low first: 0x34 0x12 gives 0x1234. signedWord casts the same result, so
        // 0xFFFF becomes -1.
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
        }
        at_ += count;
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool short_ = false;
};

// A layer as its chunk gives it. Its place in File::layers is the number by which cels and
// children name it, so the list must keep the file's order.
struct Layer {
    int flags = 0;
    int type = kImageLayer;
    int blendMode = 0;
    int opacity = 255;
    std::string name;
    int parent = -1;  // the group it lies in
};

// A cel's pixels as they land on the canvas: only the part inside it is
// kept, in the file's bytes a pixel.
struct Cel {
    int layer = 0;
    // Where the cel's own top left corner lies, which may be off the canvas and negative; left and
    // top below are the same corner after clipping.
    int x = 0;
    int y = 0;
    int opacity = 255;
    bool tilemap = false;
    int left = 0;  // the kept part, in canvas coordinates
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::vector<std::uint8_t> pixels;
};

// One frame's use of a cel. Linked cels share one Cel, so its pixels are held once, while z
// belongs to the frame's own use.
struct FrameCel {
    int layer = 0;
    int z = 0;
    std::size_t cel = 0;  // into File::cels
};

// What the chunks of all the frames add up to. The take functions fill it in file order; composing
// only reads it, and so needs the whole file parsed first.
struct File {
    int width = 0;
    int height = 0;
    int depth = 8;
    std::uint32_t flags = 0;
    int transparentIndex = 0;
    std::vector<Layer> layers;
    std::vector<Cel> cels;
    std::vector<std::vector<FrameCel>> frames;
    // One palette serves the whole file: chunks in later frames write over the same entries.
    std::vector<Argb> palette;       // from the new palette chunks
    std::vector<Argb> oldPalette;    // from the old ones
    bool hasNewPalette = false;
    // Pixel bytes claimed by the compressed cels so far, counted over the whole file so that many
    // small cels meet the same limit as one large one.
    std::size_t inflatedSoFar = 0;
    std::vector<int> groupAtLevel;   // the last group read at each child level

    // Gives 1, 2 or 4, as readAseprite accepts no depth but 8, 16 and 32.
    int bytesPerPixel() const { return depth / 8; }
};

// Takes a cel's pixel bytes in order and keeps those that land on the canvas.
class CelSink {
public:
    // The cel's clipped edges have to be set before this, because pixels is sized from them. A cel
    // at x -3 with one byte a pixel has left 0, so firstKeptByte_ is 3 and the first three bytes
    // of each row are dropped.
    CelSink(Cel& cel, int width, int bytesPerPixel)
        : cel_(cel), rowBytes_(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bytesPerPixel))
    {
        keptRowBytes_ = static_cast<std::size_t>(cel.right - cel.left) * static_cast<std::size_t>(bytesPerPixel);
        cel.pixels.resize(keptRowBytes_ * static_cast<std::size_t>(cel.bottom - cel.top));
        firstKeptByte_ = static_cast<std::uint64_t>(cel.left - cel.x) * static_cast<std::uint64_t>(bytesPerPixel);
    }

    // Takes pieces of any length, since offset_ carries the place from one call to the next; each
    // turn of the loop handles at most the rest of one row. A width of 0 makes rowBytes_ 0, but
    // such a cel has no bytes, so the division is not reached.
    void take(std::span<const std::uint8_t> bytes)
    {
        while (!bytes.empty()) {
            const std::uint64_t row = offset_ / rowBytes_;
            const std::uint64_t inRow = offset_ % rowBytes_;
            const std::size_t run = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), rowBytes_ - inRow));
            const std::int64_t canvasRow = cel_.y + static_cast<std::int64_t>(row);
            // For a cel beyond the right edge, left - x is negative and firstKeptByte_ wraps to a
            // huge number: canvas 16 wide, x 20 gives 16 - 20. Nothing is kept of such a row, and
            // the test of keptRowBytes_ keeps that number out of use.
            if (canvasRow >= cel_.top && canvasRow < cel_.bottom && keptRowBytes_ > 0) {
                // The part of this run that is kept, in bytes from the start of the cel's row.
                // With x -3, one byte a pixel, 8 bytes kept and a run over bytes 0 to 9, from is 3
                // and to is 10, and the copy starts at byte 0 of the kept row.
                const std::uint64_t from = std::max(inRow, firstKeptByte_);
                const std::uint64_t to = std::min<std::uint64_t>(inRow + run, firstKeptByte_ + keptRowBytes_);
                if (from < to) {
                    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(from - inRow),
                              bytes.begin() + static_cast<std::ptrdiff_t>(to - inRow),
                              cel_.pixels.begin() +
                                  static_cast<std::ptrdiff_t>(static_cast<std::size_t>(canvasRow - cel_.top) * keptRowBytes_ +
                                                              (from - firstKeptByte_)));
                }
            }
            offset_ += run;
            bytes = bytes.subspan(run);
        }
    }

private:
    Cel& cel_;
    std::uint64_t rowBytes_;
    std::size_t keptRowBytes_ = 0;
    std::uint64_t firstKeptByte_ = 0;
    // Bytes taken so far over the whole cel, whether kept or dropped.
    std::uint64_t offset_ = 0;
};

// The zlib stream inflated into the sink, which must take exactly expected bytes.
std::string inflateInto(std::span<const std::uint8_t> compressed, std::uint64_t expected, CelSink& sink)
{
    // Zeroed, so that zlib uses its default memory functions.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return "the decompressor could not start";
    }
    // Frees zlib's state on every way out below, the refusals included.
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};
    // The cast only suits zlib's interface; inflate does not write to its input.
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    // Output passes through this fixed buffer, so a stream that inflates to far more than it
    // should takes no more memory before it is refused.
    std::array<std::uint8_t, 16384> buffer{};
    std::uint64_t produced = 0;
    while (true) {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t made = buffer.size() - stream.avail_out;
        // Tested before the sink sees the bytes, so that it is never given more than the cel's
        // size and its row arithmetic stays within the cel.
        if (produced + made > expected) {
            return "its compressed pixels hold more than its " + std::to_string(expected) + " bytes";
        }
        sink.take(std::span<const std::uint8_t>(buffer.data(), made));
        produced += made;
        if (status == Z_STREAM_END) {
            break;
        }
        // No progress while the stream has not ended means that the input was cut short. Without
        // this test the loop would not finish.
        if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && made == 0)) {
            return "its compressed pixels end after " + std::to_string(produced) + " of its " +
                   std::to_string(expected) + " bytes";
        }
        if (status != Z_OK) {
            return std::string("its compressed pixels are damaged (") + (stream.msg != nullptr ? stream.msg : "zlib") + ")";
        }
    }
    // A stream can end properly and still be too short for the cel.
    if (produced != expected) {
        return "its compressed pixels end after " + std::to_string(produced) + " of its " + std::to_string(expected) +
               " bytes";
    }
    return {};
}

// Adds one layer and finds its group. The parent is the last group read one level up, so layers
// must come in file order: with group A at level 0, group B at level 1 and layer C at level 2, C's
// parent is groupAtLevel[1], which is B. A following layer at level 0 drops B from the list.
std::string takeLayer(File& file, Fields& fields)
{
    Layer layer;
    layer.flags = fields.word();
    layer.type = fields.word();
    const int childLevel = fields.word();
    fields.skip(4);
    layer.blendMode = fields.word();
    const int opacity = fields.byte();
    fields.skip(3);
    layer.name = fields.text();
    if (fields.isShort()) {
        return "layer " + std::to_string(file.layers.size()) + "'s chunk ends before its name does";
    }
    if ((file.flags & kLayerOpacityValid) != 0) {
        layer.opacity = opacity;
    }
    if (childLevel > 0) {
        if (static_cast<std::size_t>(childLevel) > file.groupAtLevel.size() ||
            file.groupAtLevel[static_cast<std::size_t>(childLevel - 1)] < 0) {
            return "layer " + quotedName(layer.name) + " lies at level " + std::to_string(childLevel) +
                   " under no group";
        }
        // A parent always has a lower number than its child, so the walks up the parents in counts
        // and mixingOf come to an end at -1.
        layer.parent = file.groupAtLevel[static_cast<std::size_t>(childLevel - 1)];
    }
    // A layer at a level ends every group nested deeper than it.
    file.groupAtLevel.resize(static_cast<std::size_t>(childLevel) + 1, -1);
    // A plain layer leaves -1 at its level, so that a deeper layer right after it is refused
    // instead of joining an older group.
    file.groupAtLevel[static_cast<std::size_t>(childLevel)] = layer.type == kGroupLayer ? static_cast<int>(file.layers.size()) : -1;
    file.layers.push_back(std::move(layer));
    return {};
}

// Adds one cel to the frame. Its layer must have been read already, and for a linked cel the
// earlier frame too. A raw or compressed cel is clipped to the canvas while a CelSink takes its
// bytes; a linked one points at the Cel that is already there.
std::string takeCel(File& file, Fields& fields, std::size_t frame)
{
    const int layer = fields.word();
    const int x = fields.signedWord();
    const int y = fields.signedWord();
    const int opacity = fields.byte();
    const int type = fields.word();
    const int z = fields.signedWord();
    fields.skip(5);
    if (fields.isShort()) {
        return "a cel's chunk ends before its fields do";
    }
    if (static_cast<std::size_t>(layer) >= file.layers.size()) {
        return "a cel is of layer " + std::to_string(layer) + ", but " +
               (file.layers.size() == 1 ? std::string("1 layer") : std::to_string(file.layers.size()) + " layers") +
               " come before it";
    }
    const std::string celName = "the cel of layer " + quotedName(file.layers[static_cast<std::size_t>(layer)].name);
    std::vector<FrameCel>& frameCels = file.frames[frame];
    // One cel for each layer in a frame, so that a later link to this frame finds a single answer.
    if (std::ranges::any_of(frameCels, [layer](const FrameCel& cel) { return cel.layer == layer; })) {
        return "layer " + quotedName(file.layers[static_cast<std::size_t>(layer)].name) + " has two cels";
    }
    if (type == kLinkedCel) {
        const std::size_t linked = fields.word();
        if (fields.isShort()) {
            return celName + " ends before the frame it repeats";
        }
        // Links go backwards only, so none can point at itself or run in a circle. A link to a
        // linked cel needs no second step, as found->cel already names the Cel with the pixels.
        if (linked >= frame) {
            return celName + " repeats frame " + std::to_string(linked) + ", which is not an earlier frame";
        }
        const auto found = std::ranges::find_if(file.frames[linked], [layer](const FrameCel& cel) { return cel.layer == layer; });
        if (found == file.frames[linked].end()) {
            return celName + " repeats frame " + std::to_string(linked) + ", which has no cel of the layer";
        }
        frameCels.push_back({layer, z, found->cel});
        return {};
    }
    if (type != kRawCel && type != kCompressedCel && type != kTilemapCel) {
        return celName + " is of type " + std::to_string(type) + ", which is not raw, linked or compressed";
    }
    Cel cel;
    cel.layer = layer;
    cel.x = x;
    cel.y = y;
    cel.opacity = opacity;
    // Kept as a mark without pixels instead of being refused here: a tilemap on a hidden layer, or
    // in a frame that is not chosen, does not stop the file from being read.
    if (type == kTilemapCel) {
        cel.tilemap = true;
        file.cels.push_back(std::move(cel));
        frameCels.push_back({layer, z, file.cels.size() - 1});
        return {};
    }
    const int width = fields.word();
    const int height = fields.word();
    if (fields.isShort()) {
        return celName + " ends before its width and height";
    }
    // Worked out in 64 bits, since 65535 x 65535 pixels of 4 bytes are 17,179,344,900 bytes, more
    // than 32 bits can count.
    const std::uint64_t size = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                               static_cast<std::uint64_t>(file.bytesPerPixel());
    const std::string sizeText = std::to_string(width) + "x" + std::to_string(height);
    // The cel's rectangle cut to the canvas, right and bottom exclusive. On a canvas 16 wide, x -3
    // and width 10 give left 0 and right 7; x 20 gives 16 and 16, an empty part.
    cel.left = std::clamp(x, 0, file.width);
    cel.top = std::clamp(y, 0, file.height);
    cel.right = std::clamp(x + width, 0, file.width);
    cel.bottom = std::clamp(y + height, 0, file.height);
    if (type == kRawCel) {
        // Bytes beyond the cel's size are left unread; too few refuse it, which also keeps the
        // call of first below within the chunk.
        if (size > fields.left()) {
            return celName + " is " + sizeText + " pixels, " + std::to_string(size) + " bytes, but its chunk holds " +
                   std::to_string(fields.left());
        }
        CelSink sink(cel, width, file.bytesPerPixel());
        sink.take(fields.rest().first(static_cast<std::size_t>(size)));
    } else {
        // The claim is tested before anything is inflated. inflatedSoFar grows only by sizes that
        // passed, so it stays within the limit and the subtraction cannot wrap.
        if (size > kMostAsepriteInflatedBytes - file.inflatedSoFar) {
            return celName + " claims " + sizeText + " pixels, " + std::to_string(size) +
                   " bytes, beyond the " + std::to_string(kMostAsepriteInflatedBytes) +
                   " bytes that all the compressed cels of a file may hold";
        }
        file.inflatedSoFar += static_cast<std::size_t>(size);
        CelSink sink(cel, width, file.bytesPerPixel());
        // A cel without pixels is not inflated at all, and what its chunk holds is not looked at.
        if (size > 0) {
            if (std::string problem = inflateInto(fields.rest(), size, sink); !problem.empty()) {
                return celName + " is " + sizeText + " pixels, but " + problem;
            }
        }
    }
    file.cels.push_back(std::move(cel));
    frameCels.push_back({layer, z, file.cels.size() - 1});
    return {};
}

// Entries first to last of a new palette chunk, the palette grown to its size.
std::string takePalette(File& file, Fields& fields)
{
    const std::uint32_t size = fields.dword();
    const std::uint32_t first = fields.dword();
    const std::uint32_t last = fields.dword();
    fields.skip(8);
    if (fields.isShort()) {
        return "a palette chunk ends before its fields do";
    }
    // With size at most 65536 and last below it, the count last - first + 1 cannot overflow, and
    // every entry written in the loop lies inside the resized palette.
    if (size > kMostPaletteColours || first > last || last >= size) {
        return "a palette chunk sets entries " + std::to_string(first) + " to " + std::to_string(last) +
               " of a palette of " + std::to_string(size) + " colours";
    }
    // Six bytes an entry at the least: the claim is held against the chunk.
    if (static_cast<std::uint64_t>(last - first + 1) * 6 > fields.left()) {
        return "a palette chunk claims " + std::to_string(last - first + 1) + " entries, more than its " +
               std::to_string(fields.left()) + " bytes hold";
    }
    // From here on imageOf takes this palette and passes over what the old chunks gave.
    file.hasNewPalette = true;
    // Entries that the palette grows by are opaque black until set. Those outside first to last
    // keep what an earlier chunk gave them, as long as size still covers them.
    file.palette.resize(size, argb(0, 0, 0));
    for (std::uint32_t entry = first; entry <= last; ++entry) {
        const int flags = fields.word();
        const int red = fields.byte();
        const int green = fields.byte();
        const int blue = fields.byte();
        const int alpha = fields.byte();
        // Bit 0 says that a name follows the colour. It is read only to reach the next entry,
        // which is why entries can differ in length.
        if ((flags & 1) != 0) {
            (void)fields.text();
        }
        if (fields.isShort()) {
            return "a palette chunk ends inside entry " + std::to_string(entry);
        }
        file.palette[entry] = argb(red, green, blue, alpha);
    }
    return {};
}

// The packets of an old palette chunk; sixBit for values 0 to 63.
std::string takeOldPalette(File& file, Fields& fields, bool sixBit)
{
    // Each packet skips some entries and then sets a run, and index goes on from the end of the
    // last run: a packet of skip 2 with 3 colours sets entries 2 to 4, and a next one of skip 1
    // with 2 colours sets 6 and 7. Entries skipped over are opaque black unless something else
    // sets them.
    const int packets = fields.word();
    std::size_t index = 0;
    for (int packet = 0; packet < packets; ++packet) {
        index += fields.byte();
        const int stated = fields.byte();
        // One byte cannot say 256, so 0 stands for it.
        const std::size_t count = stated == 0 ? 256 : static_cast<std::size_t>(stated);
        if (fields.isShort() || count * 3 > fields.left()) {
            return "an old palette chunk ends inside packet " + std::to_string(packet);
        }
        if (index + count > 256) {
            return "an old palette chunk's packet " + std::to_string(packet) + " reaches past entry 255";
        }
        if (file.oldPalette.size() < index + count) {
            file.oldPalette.resize(index + count, argb(0, 0, 0));
        }
        for (std::size_t i = 0; i < count; ++i, ++index) {
            // The braces fix the order of the three reads; as arguments of a function call they
            // could happen in another order.
            std::array<int, 3> value{fields.byte(), fields.byte(), fields.byte()};
            if (sixBit) {
                for (int& channel : value) {
                    // Spreads 0 to 63 over 0 to 255, rounded to the nearest: 32 gives (8160 + 31)
                    // / 63 = 130 and 63 gives 255. A value above 63 counts as 63.
                    channel = (std::min(channel, 63) * 255 + 31) / 63;
                }
            }
            file.oldPalette[index] = argb(value[0], value[1], value[2]);
        }
    }
    // Only a cut-off packet count gets here: it reads as 0, so the loop and its own test do not
    // run.
    if (fields.isShort()) {
        return "an old palette chunk ends before its packet count does";
    }
    return {};
}

// Walks the chunks of one frame. bytes is the frame with its header, and at counts from its start;
// frameStart serves only to name the place in the file in messages.
std::string takeChunks(File& file, std::span<const std::uint8_t> bytes, std::size_t frameStart, std::size_t frame,
                       std::size_t count)
{
    std::size_t at = kFrameHeaderBytes;
    for (std::size_t chunk = 0; chunk < count; ++chunk) {
        const std::string place = "frame " + std::to_string(frame) + "'s chunk " + std::to_string(chunk) + " at byte " +
                                  std::to_string(frameStart + at);
        // at cannot pass the frame's end, because each size is tested against what is left before
        // it is added, so the subtraction does not wrap.
        if (bytes.size() - at < kChunkHeaderBytes) {
            return place + " lies past the frame's end (the frame holds " + std::to_string(count) + " chunks)";
        }
        Fields header(bytes.subspan(at, kChunkHeaderBytes));
        const std::uint32_t size = header.dword();
        const std::uint16_t type = header.word();
        // A size of 0 would keep the walk in place, and any size below 6 would make the length of
        // the data below wrap.
        if (size < kChunkHeaderBytes) {
            return place + " claims " + std::to_string(size) + " bytes, fewer than its own " +
                   std::to_string(kChunkHeaderBytes) + "-byte header";
        }
        if (size > bytes.size() - at) {
            return place + " claims " + std::to_string(size) + " bytes, but the frame has " +
                   std::to_string(bytes.size() - at) + " left";
        }
        // Each chunk gets a reader over its own data only, so a chunk that is read in part, or
        // runs short, cannot shift the next one.
        Fields fields(bytes.subspan(at + kChunkHeaderBytes, size - kChunkHeaderBytes));
        std::string problem;
        switch (type) {
        case kLayerChunk:
            problem = takeLayer(file, fields);
            break;
        case kCelChunk:
            problem = takeCel(file, fields, frame);
            break;
        case kPaletteChunk:
            problem = takePalette(file, fields);
            break;
        case kOldPaletteChunk:
        case kOldSixBitPaletteChunk:
            problem = takeOldPalette(file, fields, type == kOldSixBitPaletteChunk);
            break;
        default:
            break;  // not needed for the pixels
        }
        if (!problem.empty()) {
            return place + ": " + problem;
        }
        at += size;
    }
    return {};
}

// Whether the layer and every group above it are shown.
bool counts(const File& file, int layer)
{
    for (int at = layer; at >= 0; at = file.layers[static_cast<std::size_t>(at)].parent) {
        if ((file.layers[static_cast<std::size_t>(at)].flags & kLayerVisible) == 0) {
            return false;
        }
    }
    return true;
}

// How a layer's pixels reach the canvas: the opacity that falls on them and
// the first layer or group above whose blend mode is not normal.
struct Mixing {
    int opacity = 255;                // the lowest of the layer's, the groups' and the cel's
    std::string opacityOwner;         // whose it is
    std::optional<int> blendMode;     // when not normal
    std::string blendOwner;
};

// Takes the lowest opacity on the way up, not the product. That is enough here, as composeFrame
// needs only to tell 0, full and in between: a cel of 255 on a layer of 128 in a group of 255
// gives 128, named as the layer's.
Mixing mixingOf(const File& file, const FrameCel& frameCel)
{
    Mixing mixing;
    const Cel& cel = file.cels[frameCel.cel];
    mixing.opacity = cel.opacity;
    mixing.opacityOwner = "its cel's opacity";
    for (int at = frameCel.layer; at >= 0; at = file.layers[static_cast<std::size_t>(at)].parent) {
        const Layer& layer = file.layers[static_cast<std::size_t>(at)];
        const bool own = at == frameCel.layer;
        // The layer itself counts in any case; the groups above it only when the file's flags say
        // that their values are valid.
        if (!own && (file.flags & kGroupOpacityValid) == 0) {
            continue;
        }
        const std::string owner = own ? std::string("the layer's") : "the group " + quotedName(layer.name) + "'s";
        // Strictly less, so between equal opacities the message names the owner nearest to the
        // cel.
        if (layer.opacity < mixing.opacity) {
            mixing.opacity = layer.opacity;
            mixing.opacityOwner = owner + " opacity";
        }
        if (layer.blendMode != 0 && !mixing.blendMode) {
            mixing.blendMode = layer.blendMode;
            mixing.blendOwner = owner + " blend mode";
        }
    }
    return mixing;
}

// One frame as it looks, each pixel the file's value (a palette index, or a
// colour as 0xAARRGGBB), or nothing where no layer covers it.
std::string composeFrame(const File& file, std::size_t frame, std::vector<std::optional<std::uint32_t>>& pixels)
{
    // Every pixel starts as nothing, which is not the same as the transparent index: a background
    // layer can show that index as a colour, and imageOf has to tell the two apart.
    pixels.assign(static_cast<std::size_t>(file.width) * static_cast<std::size_t>(file.height), std::nullopt);
    std::vector<FrameCel> order = file.frames[frame];
    // Sorted from bottom to top. z moves a cel by that many layers, and on a tie the lower z is
    // drawn first: layer 1 with z 1 and layer 2 with z 0 both come to 2, so layer 2 is drawn and
    // then layer 1 over it.
    std::ranges::stable_sort(order, [](const FrameCel& a, const FrameCel& b) {
        return std::pair(a.layer + a.z, a.z) < std::pair(b.layer + b.z, b.z);
    });
    const int bytesPerPixel = file.bytesPerPixel();
    for (const FrameCel& frameCel : order) {
        const Layer& layer = file.layers[static_cast<std::size_t>(frameCel.layer)];
        if (!counts(file, frameCel.layer) || layer.type == kGroupLayer) {
            continue;
        }
        const std::string place = "layer " + quotedName(layer.name) + ", frame " + std::to_string(frame);
        const Cel& cel = file.cels[frameCel.cel];
        if (layer.type == kTilemapLayer || cel.tilemap) {
            return place + ": a tilemap layer's tiles are not read; merge it into an image layer";
        }
        const Mixing mixing = mixingOf(file, frameCel);
        if (mixing.opacity == 0) {
            continue;  // adds nothing
        }
        // On a background layer no index is see-through, so each of its pixels is painted, the
        // transparent index included.
        const bool background = (layer.flags & kLayerBackground) != 0;
        const std::size_t keptWidth = static_cast<std::size_t>(cel.right - cel.left);
        for (int y = cel.top; y < cel.bottom; ++y) {
            for (int x = cel.left; x < cel.right; ++x) {
                const std::uint8_t* p = cel.pixels.data() +
                                        (static_cast<std::size_t>(y - cel.top) * keptWidth + static_cast<std::size_t>(x - cel.left)) *
                                            static_cast<std::size_t>(bytesPerPixel);
                std::uint32_t value = 0;
                bool painted = false;
                // A pixel's bytes are a palette index at 8 bits, grey and alpha at 16, and red,
                // green, blue and alpha at 32.
                if (file.depth == 8) {
                    value = p[0];
                    painted = background || static_cast<int>(p[0]) != file.transparentIndex;
                } else if (file.depth == 16) {
                    value = argb(p[0], p[0], p[0], p[1]);
                    painted = p[1] != 0;
                } else {
                    value = argb(p[0], p[1], p[2], p[3]);
                    painted = p[3] != 0;
                }
                if (!painted) {
                    continue;
                }
                // What the cels drawn so far left at this place, or nothing; a reference, so the
                // assignment at the end of the loop puts the new value on top.
                auto& below = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(file.width) + static_cast<std::size_t>(x)];
                const auto at = [&place, x, y] {
                    return place + ", pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                };
                // Asked for painted pixels only, so a half-opaque layer with nothing painted on
                // the canvas does not refuse the file.
                if (mixing.opacity < 255) {
                    return at() + ": " + mixing.opacityOwner + " is " + std::to_string(mixing.opacity) +
                           " of 255, so the pixel would be mixed with what lies below; only full opacity is read";
                }
                // A blend mode needs a pixel below to change anything; over an empty place the
                // layer's pixel is taken as it is.
                if (mixing.blendMode && below) {
                    return at() + ": " + mixing.blendOwner + " is " + blendModeName(*mixing.blendMode) +
                           ", which changes the pixel below; only the normal blend mode is read";
                }
                below = value;
            }
        }
    }
    return {};
}

// The frames composed as one image, stacked top to bottom.
Image imageOf(const File& file, const std::vector<std::vector<std::optional<std::uint32_t>>>& frames)
{
    Image image;
    image.width = file.width;
    // The same product that readAseprite gave to sizeCheck before any frame was read.
    image.height = file.height * static_cast<int>(frames.size());
    image.frameHeight = file.height;
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    // Grey and full-colour files become colours, and a place that no layer covers becomes fully
    // transparent.
    if (file.depth != 8) {
        image.colours.reserve(count);
        for (const auto& frame : frames) {
            for (const auto& pixel : frame) {
                image.colours.push_back(pixel.value_or(argb(0, 0, 0, 0)));
            }
        }
        return image;
    }
    image.indexed = true;
    image.palette = file.hasNewPalette ? file.palette : file.oldPalette;
    // A pixel is one byte: entries past 255 are never shown.
    image.palette.resize(std::min<std::size_t>(image.palette.size(), 256));
    const auto transparent = static_cast<std::uint32_t>(file.transparentIndex);
    // All the frames are looked through before a pixel is written, because they share one palette
    // and the answers decide how it changes.
    bool uncovered = false;
    bool transparentShown = false;
    bool beyondPalette = false;
    for (const auto& frame : frames) {
        for (const auto& pixel : frame) {
            uncovered = uncovered || !pixel;
            // An uncovered pixel compares unequal here, as an empty optional equals no value.
            transparentShown = transparentShown || pixel == transparent;
            beyondPalette = beyondPalette || (pixel && *pixel >= image.palette.size());
        }
    }
    // What no layer covers is the transparent index, seen through; where a
    // background layer shows that index opaque, a fully transparent entry
    // of its own, or with no room left for one, each pixel its colour. An
    // entry added must not give a meaning to a pixel beyond the palette,
    // which is kept as it is, for the image to be refused by it.
    std::uint32_t seeThrough = transparent;
    if (uncovered) {
        if (transparent < image.palette.size() && !transparentShown) {
            // Clears the alpha and keeps the colour: 0xFF102030 becomes 0x00102030. No covered
            // pixel shows this entry, so none changes its look.
            image.palette[transparent] &= 0x00FFFFFFu;
        } else if (!beyondPalette && image.palette.size() < 256) {
            // The new entry's number is the size before it is added: 16 for a palette of entries 0
            // to 15.
            seeThrough = static_cast<std::uint32_t>(image.palette.size());
            image.palette.push_back(argb(0, 0, 0, 0));
        } else if (!beyondPalette) {
            // With 256 entries no index is left in a byte, so the image gives up its palette. The
            // lookups below stay inside it, since no pixel was found beyond the palette.
            image.indexed = false;
            image.colours.reserve(count);
            for (const auto& frame : frames) {
                for (const auto& pixel : frame) {
                    image.colours.push_back(pixel ? image.palette[*pixel] : argb(0, 0, 0, 0));
                }
            }
            image.palette.clear();
            return image;
        }
    }
    image.indices.reserve(count);
    for (const auto& frame : frames) {
        for (const auto& pixel : frame) {
            image.indices.push_back(static_cast<std::uint8_t>(pixel.value_or(seeThrough)));
        }
    }
    return image;
}

std::string frameCountText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

// The frames the choice reads from a file of count frames, or in problem why none.
std::vector<std::size_t> chosenFrames(std::size_t count, const FrameChoice& choice, std::string& problem)
{
    const auto whole = static_cast<std::size_t>(choice.wholeCount);
    // A file of one frame stands for whichever frame is asked for: with only 5 it gives its frame
    // 0, while a file of wholeCount frames gives frame 5. Any other count is refused, as the
    // number could then mean a different frame.
    if (choice.only) {
        if (count == 1) {
            return {0};
        }
        if (count == whole) {
            // Used later as an index into the file's frames, so the caller must keep it from 0 to
            // wholeCount - 1.
            return {static_cast<std::size_t>(*choice.only)};
        }
        problem = "holds " + frameCountText(count) + "; frame " + std::to_string(*choice.only) +
                  " is read from a file of " + std::to_string(whole) + " frames, or of one";
        return {};
    }
    if (count != whole) {
        problem = "holds " + frameCountText(count) + ", but a whole sprite has " + std::to_string(whole) +
                  (count == 1 ? "; a single frame is read with --frame K" : "");
        return {};
    }
    std::vector<std::size_t> all(count);
    for (std::size_t i = 0; i < count; ++i) {
        all[i] = i;
    }
    return all;
}

void putWord(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Low byte first, the order Fields reads. Bits above the lowest 16 are dropped, so callers
    // check the range beforehand.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putDword(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    putWord(out, value & 0xFFFFu);
    putWord(out, value >> 16);
}

// Writes over four bytes that are already in out, for a size known only once the rest is there.
void setDword(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void putText(std::vector<std::uint8_t>& out, const std::string& text)
{
    // The length field has 16 bits, so the text may have at most 65535 bytes; writeAseprite cuts
    // the label to that.
    putWord(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A chunk of type with its data, its size in front.
void putChunk(std::vector<std::uint8_t>& out, std::uint16_t type, const std::vector<std::uint8_t>& data)
{
    // The size counts the 6 bytes of the header as well: 10 bytes of data give 16, as takeChunks
    // expects.
    putDword(out, static_cast<std::uint32_t>(kChunkHeaderBytes + data.size()));
    putWord(out, type);
    out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

// The header, the frame count, the choice of frames and the image's size are settled before any
// chunk is read, so a refusal there comes before the pixels take memory. Then every frame is
// parsed, chosen or not, since layers and palette may come from other frames and linked cels point
// back to earlier ones; only the chosen frames are composed.
ImageRead readAseprite(const std::string& shownName, std::span<const std::uint8_t> bytes, const SizeCheck& sizeCheck,
                       const FrameChoice& frames)
{
    ImageRead read;
    // Moves read out as the result, so each call has to be returned at once and read not used
    // again.
    const auto refuse = [&read, &shownName](const std::string& why) {
        read.refusal.why = shownName + " is not a readable Aseprite file: " + why + ".";
        return std::move(read);
    };
    // A file shorter than the header is read as far as it goes, missing fields as 0, so that a
    // short file of another kind is refused for its magic number and not for its length.
    Fields header(bytes.first(std::min(bytes.size(), kHeaderBytes)));
    const std::uint32_t fileSize = header.dword();
    const std::uint16_t magic = header.word();
    if (magic != kFileMagic) {
        read.refusal.why = shownName + " is not an Aseprite file: it does not begin with the file header's magic number.";
        return read;
    }
    if (bytes.size() < kHeaderBytes) {
        return refuse("it ends after " + std::to_string(bytes.size()) + " bytes, inside its " +
                      std::to_string(kHeaderBytes) + "-byte header");
    }
    if (fileSize > bytes.size() || fileSize < kHeaderBytes) {
        return refuse("its header gives its size as " + std::to_string(fileSize) + " bytes, but it is " +
                      std::to_string(bytes.size()));
    }
    // Bytes after the stated size are allowed and cut off here; the tests below measure against
    // the cut span.
    bytes = bytes.first(fileSize);
    File file;
    const std::size_t frameCount = header.word();
    file.width = header.word();
    file.height = header.word();
    file.depth = header.word();
    file.flags = header.dword();
    // A word and two dwords that the pixels do not depend on lie before the transparent index;
    // writeAseprite puts the delay and two zeros there.
    header.skip(2 + 8);
    file.transparentIndex = header.byte();
    if (file.depth != 8 && file.depth != 16 && file.depth != 32) {
        return refuse("its colour depth is " + std::to_string(file.depth) + ", not 8, 16 or 32 bits a pixel");
    }
    // Each frame needs at least its 16-byte header, so a file of 160 bytes has room for (160 -
    // 128) / 16 = 2. This holds a false count against the file before frames is resized to it.
    if (const std::size_t room = (bytes.size() - kHeaderBytes) / kFrameHeaderBytes; frameCount == 0 || frameCount > room) {
        return refuse("its header claims " + frameCountText(frameCount) + ", but its " +
                      std::to_string(bytes.size()) + " bytes hold " + std::to_string(room) +
                      (room == 1 ? " frame header" : " frame headers") + " at most");
    }
    std::string countProblem;
    const std::vector<std::size_t> chosen = chosenFrames(frameCount, frames, countProblem);
    if (!countProblem.empty()) {
        read.refusal.why = shownName + " " + countProblem + ".";
        return read;
    }
    if (file.width == 0 || file.height == 0) {
        return refuse("its canvas is " + std::to_string(file.width) + "x" + std::to_string(file.height) + " pixels");
    }
    // Given the size of the stacked image, not of one frame: 4 frames of 32 x 32 are checked as 32
    // x 128.
    if (std::string problem = sizeCheck(file.width, file.height * static_cast<int>(chosen.size())); !problem.empty()) {
        read.refusal.why = problem;
        if (chosen.size() > 1) {
            read.refusal.why += " Its " + std::to_string(chosen.size()) + " frames of " + std::to_string(file.width) +
                            "x" + std::to_string(file.height) + " are read as one image, stacked top to bottom.";
        }
        return read;
    }

    file.frames.resize(frameCount);
    std::size_t at = kHeaderBytes;
    for (std::size_t frame = 0; frame < frameCount; ++frame) {
        const std::string place = "frame " + std::to_string(frame) + " at byte " + std::to_string(at);
        if (bytes.size() - at < kFrameHeaderBytes) {
            return refuse(place + " lies past the file's end");
        }
        Fields frameHeader(bytes.subspan(at, kFrameHeaderBytes));
        const std::uint32_t frameSize = frameHeader.dword();
        const std::uint16_t frameMagic = frameHeader.word();
        const std::uint16_t oldCount = frameHeader.word();
        frameHeader.skip(4);
        const std::uint32_t newCount = frameHeader.dword();
        if (frameMagic != kFrameMagic) {
            return refuse(place + " does not begin with the frame's magic number");
        }
        if (frameSize < kFrameHeaderBytes || frameSize > bytes.size() - at) {
            return refuse(place + " claims " + std::to_string(frameSize) + " bytes, but the file has " +
                          std::to_string(bytes.size() - at) + " left");
        }
        // The 16-bit count serves only while the 32-bit one is 0; a value of 0xFFFF in it sends
        // the reader to the 32-bit one in any case.
        const std::size_t chunkCount = oldCount == 0xFFFF || newCount != 0 ? newCount : oldCount;
        if (std::string problem = takeChunks(file, bytes.subspan(at, frameSize), at, frame, chunkCount); !problem.empty()) {
            return refuse(problem);
        }
        // Moves by the frame's stated size, not by where its last chunk ended, so bytes left over
        // in a frame are passed.
        at += frameSize;
    }

    std::vector<std::vector<std::optional<std::uint32_t>>> composed(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (std::string problem = composeFrame(file, chosen[i], composed[i]); !problem.empty()) {
            // The reason here is a feature that is not read, not damage, so the message does not
            // go through refuse, which would call the file unreadable.
            read.refusal.why = shownName + ": " + problem + ".";
            return read;
        }
    }
    read.image = imageOf(file, composed);
    return read;
}

// Cuts the image into frameCount equal strips, top to bottom, and writes each as a frame with one
// compressed cel on a single background layer. The palette, the layer and a tag over all the
// frames go into frame 0 ahead of its cel, since a cel may only name a layer that came before it.
ImageWrite writeAseprite(const Image& image, const FrameDetails& details)
{
    ImageWrite written;
    if (!image.indexed || image.palette.empty() || image.palette.size() > 256) {
        written.refusal.why = "only an image of a palette of 1 to 256 colours is written as an Aseprite file";
        return written;
    }
    // The count is tested first, so that the divisions after it are not by 0. Width, frame height
    // and count are 16-bit fields. An image 256 high makes 4 frames of 64, but one 250 high is
    // refused, as 250 % 4 is 2.
    if (details.frameCount < 1 || image.height % details.frameCount != 0 || image.width > 0xFFFF ||
        image.height / details.frameCount > 0xFFFF || details.frameCount > 0xFFFF) {
        written.refusal.why = "an image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                          " pixels is not " + std::to_string(details.frameCount) + " frames an Aseprite file holds";
        return written;
    }
    if (Refusal refusal = asepriteDelayRefusal(details.delayMs)) {
        written.refusal = std::move(refusal);
        return written;
    }
    const int frameHeight = image.height / details.frameCount;
    const auto colourCount = static_cast<std::uint32_t>(image.palette.size());
    std::vector<std::uint8_t>& out = written.bytes;

    putDword(out, 0);  // the file's size, set at the end
    putWord(out, kFileMagic);
    putWord(out, static_cast<std::uint32_t>(details.frameCount));
    putWord(out, static_cast<std::uint32_t>(image.width));
    putWord(out, static_cast<std::uint32_t>(frameHeight));
    putWord(out, 8);
    putDword(out, kLayerOpacityValid);
    putWord(out, static_cast<std::uint32_t>(details.delayMs));
    putDword(out, 0);
    putDword(out, 0);
    out.push_back(0);  // the transparent index
    out.insert(out.end(), 3, 0);
    putWord(out, colourCount);
    out.push_back(1);  // square pixels
    out.push_back(1);
    out.resize(kHeaderBytes, 0);  // no grid, the rest reserved

    for (int frame = 0; frame < details.frameCount; ++frame) {
        std::vector<std::uint8_t> chunks;
        std::uint32_t chunkCount = 0;
        if (frame == 0) {
            // The colours are written in both kinds of chunk. Only the new one keeps alpha, and it
            // is the one readAseprite prefers.
            std::vector<std::uint8_t> old;
            putWord(old, 1);
            old.push_back(0);
            old.push_back(static_cast<std::uint8_t>(colourCount));  // 256 is 0
            for (const Argb colour : image.palette) {
                old.push_back(static_cast<std::uint8_t>(redOf(colour)));
                old.push_back(static_cast<std::uint8_t>(greenOf(colour)));
                old.push_back(static_cast<std::uint8_t>(blueOf(colour)));
            }
            putChunk(chunks, kOldPaletteChunk, old);

            std::vector<std::uint8_t> palette;
            putDword(palette, colourCount);
            putDword(palette, 0);
            putDword(palette, colourCount - 1);
            palette.insert(palette.end(), 8, 0);
            for (const Argb colour : image.palette) {
                putWord(palette, 0);
                palette.push_back(static_cast<std::uint8_t>(redOf(colour)));
                palette.push_back(static_cast<std::uint8_t>(greenOf(colour)));
                palette.push_back(static_cast<std::uint8_t>(blueOf(colour)));
                palette.push_back(static_cast<std::uint8_t>(alphaOf(colour)));
            }
            putChunk(chunks, kPaletteChunk, palette);

            std::vector<std::uint8_t> layer;
            // The background flag makes index 0, which the header names as transparent, show as
            // palette entry 0; composeFrame reads it back in the same way.
            putWord(layer, kLayerVisible | kLayerEditable | kLayerBackground);
            putWord(layer, kImageLayer);
            putWord(layer, 0);
            putWord(layer, 0);
            putWord(layer, 0);
            putWord(layer, 0);  // normal
            layer.push_back(255);
            layer.insert(layer.end(), 3, 0);
            putText(layer, "Background");
            putChunk(chunks, kLayerChunk, layer);

            std::vector<std::uint8_t> tags;
            putWord(tags, 1);
            tags.insert(tags.end(), 8, 0);
            // The tag's first and last frame, both inclusive: 0 and 3 for 4 frames.
            putWord(tags, 0);
            putWord(tags, static_cast<std::uint32_t>(details.frameCount - 1));
            tags.push_back(0);  // forward
            putWord(tags, 0);
            tags.insert(tags.end(), 6, 0);
            tags.insert(tags.end(), 3, 0);
            tags.push_back(0);
            putText(tags, details.label.substr(0, 0xFFFF));
            putChunk(chunks, kTagsChunk, tags);
            // The four chunks put above; the cel's own is counted below, which makes 5 in frame 0
            // and 1 in each later frame.
            chunkCount = 4;
        }

        std::vector<std::uint8_t> pixels;
        pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(frameHeight));
        // The rows of this frame's strip: with 32 rows a frame, frame 2 takes rows 64 to 95.
        for (int y = frame * frameHeight; y < (frame + 1) * frameHeight; ++y) {
            for (int x = 0; x < image.width; ++x) {
                pixels.push_back(static_cast<std::uint8_t>(image.indexAt(x, y)));
            }
        }
        // The most bytes that the compressed pixels can take. cel is made that much longer,
        // compress2 replaces the number by the real size, and cel is then cut to it.
        uLongf compressedSize = compressBound(static_cast<uLong>(pixels.size()));
        std::vector<std::uint8_t> cel;
        // From here the fields follow the order in which takeCel reads them.
        putWord(cel, 0);  // layer 0
        putWord(cel, 0);  // x
        putWord(cel, 0);  // y
        cel.push_back(255);
        putWord(cel, kCompressedCel);
        putWord(cel, 0);  // z-index
        cel.insert(cel.end(), 5, 0);
        putWord(cel, static_cast<std::uint32_t>(image.width));
        putWord(cel, static_cast<std::uint32_t>(frameHeight));
        const std::size_t dataAt = cel.size();
        cel.resize(dataAt + compressedSize);
        if (compress2(cel.data() + dataAt, &compressedSize, pixels.data(), static_cast<uLong>(pixels.size()),
                      Z_BEST_COMPRESSION) != Z_OK) {
            written.bytes.clear();
            written.refusal.why = "the pixels of frame " + std::to_string(frame) + " could not be compressed";
            return written;
        }
        cel.resize(dataAt + compressedSize);
        putChunk(chunks, kCelChunk, cel);
        ++chunkCount;

        putDword(out, static_cast<std::uint32_t>(kFrameHeaderBytes + chunks.size()));
        putWord(out, kFrameMagic);
        // The count is at most 5 and fits the 16-bit field, so both count fields carry it.
        putWord(out, chunkCount);
        putWord(out, static_cast<std::uint32_t>(details.delayMs));
        putWord(out, 0);
        putDword(out, chunkCount);
        out.insert(out.end(), chunks.begin(), chunks.end());
    }
    setDword(out, 0, static_cast<std::uint32_t>(out.size()));
    return written;
}

Refusal asepriteDelayRefusal(int ms)
{
    // The delay is stored in 16 bits as milliseconds; 0 is refused along with anything above
    // 65535.
    if (ms >= 1 && ms <= 0xFFFF) {
        return {};
    }
    return {{}, "a frame of an Aseprite file lasts 1 to 65535 ms, not " + std::to_string(ms)};
}

// The delay rule in this row is the one writeAseprite applies itself, so a delay can be refused
// before there is an image to write.
const ImageFormat kAsepriteFormat = {
    .name = "Aseprite",
    .formatName = "aseprite",
    .extensions = {"aseprite", "ase"},
    .signature = {},
    .delayRefusal = asepriteDelayRefusal,
    .read = readAseprite,
    .write = writeAseprite,
};

}  // namespace formats::image
