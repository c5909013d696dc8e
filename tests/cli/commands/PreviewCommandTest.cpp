/*
 * Runs the tool's preview command on a demo ROM in a temporary folder and checks the animations it
 * writes. Pixels are compared with what export writes for the same sprite, so export is the
 * reference and has to run first. GIFs are decoded frame by frame, while animated PNGs are checked
 * by their control chunks. The remaining tests cover refusals and failures, where the exit code
 * tells wrong usage (2) from a run that failed (1), and the memory a very long frame list takes.
 */
#include "tests/cli/CliTestSupport.h"
#include "tests/cli/commands/DemoRom.h"
#include "tests/formats/GifDecode.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace clitest {
namespace {

// Reads the four bytes from at, most significant first, the order PNG keeps its integers in: 00 00
// 00 03 gives 3.
std::uint32_t bigEndian(const Bytes& bytes, std::size_t at)
{
    // Each byte is widened to unsigned before its shift; left as a promoted int, a first byte of
    // 0x80 or more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(bytes.at(at)) << 24 | static_cast<std::uint32_t>(bytes.at(at + 1)) << 16 |
           static_cast<std::uint32_t>(bytes.at(at + 2)) << 8 | bytes.at(at + 3);
}

// The GIF, read by giflib and each frame drawn over the ones before, holds
// the frames asked for in their order, each the sprite's frame as export
// writes it, enlarged, with the delay asked for; ImageMagick's coalesced
// frames are the same.
TEST(PreviewCommand, TheGifHoldsTheFramesInTheOrderAndDelayGiven)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    ASSERT_EQ(runSprite({"export", romPath, "2", dir.file("sprite.png")}).exitCode, 0);
    // The exported image stacks the frames downwards, 16 rows each, so frame n begins at row 16 *
    // n.
    const IndexGrid sprite = readIndices(dir.file("sprite.png"));

    // The options go to the tool as they stand; order, scale and hundredths are what they must
    // come out as, with the defaults spelled out where an option is absent.
    struct Case {
        std::vector<std::string> options;
        std::vector<int> order;
        int scale;
        int hundredths;
    };
    // GIF delays are hundredths of a second in 16 bits. So 120 ms is stored as 12, 15 ms is
    // rounded up to 2, and 655350 ms gives 65535, the largest that fits. With no options all six
    // frames are expected at 15 hundredths.
    const std::vector<Case> cases = {
        {{}, {0, 1, 2, 3, 4, 5}, 1, 15},
        {{"--frames", "0,1,2,1", "--delay", "120", "--scale", "3"}, {0, 1, 2, 1}, 3, 12},
        {{"--frames=5,0,5", "--delay=15"}, {5, 0, 5}, 1, 2},
        {{"--frames", "4", "--scale", "16", "--delay", "655350"}, {4}, 16, 65535},
        {{"--format", "gif", "--frames", "3,2"}, {3, 2}, 1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        // The row that asks for --format gif writes to a .png name, which shows that the option
        // outweighs the ending. The size is tested first because the first row has no options[0]
        // to look at.
        const std::string out = dir.file(c.options.size() == 4 && c.options[0] == "--format" ? "anim.png" : "anim.gif");
        std::vector<std::string> arguments = {"preview", romPath, "2", out};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = runSprite(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");

        const formatstest::DecodedGif gif = formatstest::decodeGif(readFile(out));
        ASSERT_EQ(gif.error, "");
        EXPECT_EQ(gif.loopCount, 0);
        // The sizes are asserted, not just expected, because the loops below index the frames by
        // them.
        ASSERT_EQ(gif.width, 16 * c.scale);
        ASSERT_EQ(gif.height, 16 * c.scale);
        ASSERT_EQ(gif.frames.size(), c.order.size());
        // As giflib's frames drawn one over another, and as ImageMagick
        // coalesces them, where it is installed.
        const std::vector<std::vector<int>> shown = formatstest::coalescedFrames(gif);
        const std::string convert = BRIMVALE_CONVERT;
        std::string coalesced;
        if (!convert.empty()) {
            // The rgba:- output is raw pixels, four bytes each, with the frames one after another.
            // Four frames at scale 3 are 48x48 each, so 4 * 4 * 2304 = 36864 bytes must arrive.
            const ToolRun run = runProgram(convert, {out, "-coalesce", "rgba:-"});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            coalesced = run.out;
            ASSERT_EQ(coalesced.size(), c.order.size() * 4 * static_cast<std::size_t>(gif.width * gif.height));
        }
        for (std::size_t f = 0; f < c.order.size(); ++f) {
            EXPECT_EQ(gif.frames[f].delayHundredths, c.hundredths) << "frame " << f;
            for (int y = 0; y < gif.height; ++y) {
                for (int x = 0; x < gif.width; ++x) {
                    const std::size_t p = static_cast<std::size_t>(y * gif.width + x);
                    // Dividing by the scale maps a block of enlarged pixels back to its one source
                    // pixel. At scale 3, pixel (7, 5) of a list item that names frame 2 comes from
                    // column 2, row 2 * 16 + 1 = 33.
                    const int index = sprite.at(x / c.scale, c.order[f] * 16 + y / c.scale);
                    ASSERT_EQ(shown[f][p], index) << "frame " << f << " pixel " << x << "," << y;
                    if (!coalesced.empty()) {
                        const std::uint32_t colour = gif.colours.at(static_cast<std::size_t>(index));
                        const std::size_t at = 4 * (f * static_cast<std::size_t>(gif.width * gif.height) + p);
                        // The output is held as char, which may be signed, so each byte goes
                        // through uint8_t before it is compared as an int. Alpha must be 255,
                        // since every pixel is opaque once the frames are coalesced.
                        ASSERT_EQ((std::array<int, 4>{static_cast<std::uint8_t>(coalesced[at]),
                                                       static_cast<std::uint8_t>(coalesced[at + 1]),
                                                       static_cast<std::uint8_t>(coalesced[at + 2]),
                                                       static_cast<std::uint8_t>(coalesced[at + 3])}),
                                  (std::array<int, 4>{static_cast<int>(colour >> 16 & 0xFF),
                                                      static_cast<int>(colour >> 8 & 0xFF),
                                                      static_cast<int>(colour & 0xFF), 255}))
                            << "ImageMagick's frame " << f << " pixel " << x << "," << y;
                    }
                }
            }
        }
    }
}

// A name ending in .png or .apng, or --format apng, gives an animated PNG with a frame
// for each item of the list; on standard output the same bytes.
TEST(PreviewCommand, AnAnimatedPngForAPngNameOrTheFormatAsked)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    // The upper-case ending shows that case does not matter, and the last command that --format
    // wins over a .gif name.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"preview", romPath, "7", dir.file("a.PNG"), "--frames", "1,2,1"},
          std::vector<std::string>{"preview", romPath, "7", dir.file("a.apng"), "--frames", "1,2,1"},
          std::vector<std::string>{"preview", romPath, "7", dir.file("a.gif"), "--frames", "1,2,1", "--format", "apng"}}) {
        SCOPED_TRACE(arguments[3]);
        const ToolRun run = runSprite(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<PngChunk> chunks = pngChunks(readFile(arguments[3]));
        ASSERT_FALSE(chunks.empty());
        // An acTL chunk holds the number of frames and then the number of plays, four bytes each.
        // The list 1,2,1 counts as three frames although one repeats, and zero plays means without
        // end.
        const auto control = std::find_if(chunks.begin(), chunks.end(), [](const PngChunk& c) { return c.type == "acTL"; });
        ASSERT_NE(control, chunks.end());
        EXPECT_EQ(bigEndian(control->data, 0), 3u) << "frames";
        EXPECT_EQ(bigEndian(control->data, 4), 0u) << "loops forever";
    }
    // The name - has no ending to tell the format by, so --format is given. The file compared with
    // is the one the loop's last command left, made with the same options.
    const ToolRun stream = runSprite({"preview", romPath, "7", "-", "--frames", "1,2,1", "--format", "apng"},
                                     dir.file("streamed"));
    ASSERT_EQ(stream.exitCode, 0) << stream.err;
    EXPECT_EQ(readFile(dir.file("streamed")), readFile(dir.file("a.gif")));
}

// A delay the format cannot keep is wrong usage, and nothing is written.
TEST(PreviewCommand, ADelayTheFormatCannotKeepIsWrongUsage)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    struct Case {
        std::string out;
        std::string delay;
        std::string complaint;
    };
    // The GIF delays lie just outside the range of 10 to 655350 ms; 9 ms is refused, not rounded
    // up to one hundredth.
    for (const Case& c : {Case{"p.gif", "9", "a delay of 9 ms cannot be stored in a GIF"},
                          Case{"p.gif", "655351", "a delay of 655351 ms cannot be stored in a GIF"},
                          Case{"p.png", "0", "a delay of 0 ms cannot be stored in an animated PNG"}}) {
        SCOPED_TRACE(c.out + " " + c.delay);
        const ToolRun run = runSprite({"preview", romPath, "0", dir.file(c.out), "--delay", c.delay});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("--delay " + c.delay + ": " + c.complaint), std::string::npos) << run.err;
        EXPECT_FALSE(fileExists(dir.file(c.out)));
    }
    // This run comes after the loop because it creates p.png, which the loop requires to be
    // absent. It also shows that the lower limit belongs to GIF: a PNG takes 5 ms.
    const ToolRun accepted = runSprite({"preview", romPath, "0", dir.file("p.png"), "--delay", "5"});
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
}

// The ROM is named as its own output. The bytes are read before the run and compared after it, so
// a message alone does not pass the test.
TEST(PreviewCommand, TheRomItselfIsNeverReplaced)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    const Bytes before = readFile(romPath);
    const ToolRun run = runSprite({"preview", romPath, "0", romPath});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("is the ROM itself; the animation must go to another file."), std::string::npos) << run.err;
    EXPECT_EQ(readFile(romPath), before);
}

// An animation that cannot be written fails the command in the writer's words.
TEST(PreviewCommand, AnOutputThatTakesNothingIsAnError)
{
    // On Linux every write to /dev/full fails for lack of space, which gives a write error without
    // filling a disk.
    if (!fileExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    const TempDir dir;
    const ToolRun run = runSprite({"preview", demoRom(dir), "0", "-"}, "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    // The whole of standard error is compared, so a second message would fail the test too.
    EXPECT_EQ(run.err, "brimvale-sprite: standard output could not be written: No space left on device.\n");
}

// The most memory any child of this test has held so far, in kilobytes.
long largestChildKilobytes()
{
    struct rusage usage {};
    // RUSAGE_CHILDREN covers children that have ended and been waited for. Its ru_maxrss is the
    // largest single child, not a sum, and never goes down.
    EXPECT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    return usage.ru_maxrss;
}

// Each of the sprite's frames is enlarged once and the list is encoded frame
// by frame, so that a list of 2,000 frames at --scale 16 takes about the
// memory of the six frames (held as 2,000 enlarged images it took 514 MB).
TEST(PreviewCommand, ALongListTakesAboutTheMemoryOfTheSixFrames)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    std::string list = "0";
    for (int item = 1; item < 2000; ++item) {
        // As 7 leaves 1 when divided by 6, the items run 0, 1, 2, 3, 4, 5 and round again; item 8
        // gives 56 % 6 = 2. With the leading 0 the list has 2,000 entries.
        list += "," + std::to_string(item * 7 % 6);
    }
    for (const std::string name : {"anim.gif", "anim.png"}) {
        SCOPED_TRACE(name);
        const std::string out = dir.file(name);
        const ToolRun six = runSprite({"preview", romPath, "2", out, "--scale", "16"});
        ASSERT_EQ(six.exitCode, 0) << six.err;
        // The six-frame run has to be measured first: after the long run the mark could no longer
        // show what six frames alone need.
        const long sixKilobytes = largestChildKilobytes();
        const ToolRun many = runSprite({"preview", romPath, "2", out, "--scale", "16", "--frames", list});
        ASSERT_EQ(many.exitCode, 0) << many.err;
        // The allowance is 64 MB, in kilobytes like the mark itself, well short of what an
        // enlarged image for each list item would take.
        EXPECT_LT(largestChildKilobytes(), sixKilobytes + 64 * 1024);
        const Bytes written = readFile(out);
        if (name == "anim.png") {
            // An animated PNG has one fcTL chunk for each frame, so counting them shows that the
            // list was written to its end.
            std::size_t controls = 0;
            for (const PngChunk& chunk : pngChunks(written)) {
                controls += chunk.type == "fcTL" ? 1 : 0;
            }
            EXPECT_EQ(controls, 2000u);
        } else {
            // For the GIF the size stands in for a count: 2,000 frames of 256x256 pixels must come
            // to more than 512,000 bytes.
            EXPECT_GT(written.size(), 2000u * 256) << "the list was not written whole";
        }
    }
}

}  // namespace
}  // namespace clitest
