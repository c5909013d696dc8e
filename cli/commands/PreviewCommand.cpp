#include "cli/Command.h"

#include "cli/DelayOption.h"
#include "cli/NumberOption.h"
#include "cli/PaletteOption.h"
#include "cli/SameFile.h"
#include "cli/ScaleOption.h"
#include "core/Quoted.h"
#include "core/WrappedText.h"
#include "exchange/FrameImage.h"
#include "exchange/ImageFile.h"
#include "exchange/PaletteSource.h"
#include "exchange/ScaledImages.h"
#include "exchange/SpriteFrames.h"
#include "files/FileIo.h"
#include "files/WholeFile.h"
#include "formats/image/AnimationFormats.h"
#include "formats/image/Scaling.h"
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"
#include "rom/RomImage.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace cli::commands {

namespace {

// The frame order of --frames: frame numbers 0 to 5, one or more, separated
// by commas, each written as every number is; or, in problem, the first item
// that is not one, by its place.
struct FrameOrder {
    std::vector<int> frames;
    std::string problem;
};

FrameOrder frameOrderOf(std::string_view text)
{
    FrameOrder order;
    std::size_t item = 1;
    for (std::size_t start = 0;; ++item) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        const std::optional<std::int64_t> frame = wholeNumber(part, 0, rom::kLastFrame);
        if (part.empty()) {
            order.problem = "--frames needs frame numbers from 0 to " + std::to_string(rom::kLastFrame) +
                            " separated by commas, but item " + std::to_string(item) + " is empty";
            return order;
        }
        if (!frame) {
            order.problem = "--frames needs frame numbers from 0 to " + std::to_string(rom::kLastFrame) +
                            " separated by commas, but item " + std::to_string(item) + " is " + modCore::quoted(part);
            return order;
        }
        order.frames.push_back(static_cast<int>(*frame));
        if (comma == std::string_view::npos) {
            return order;
        }
        start = comma + 1;
    }
}

// Parses the whole list and drops the frames; an empty answer means that the list is accepted.
std::string framesCheck(std::string_view value)
{
    return frameOrderOf(value).problem;
}

std::string formatCheck(std::string_view value)
{
    return formats::image::animationFormatNamed(value) != nullptr
               ? std::string()
               : "--format must be " + formats::image::animationFormatNames() + ", not " + modCore::quoted(value);
}

constexpr Option kFramesOption = {"--frames", "LIST", OptionKind::Text, framesCheck};
constexpr Option kFormatOption = {"--format", "FORMAT", OptionKind::Text, formatCheck};

// The format --format names, else the one OUT's extension names.
const formats::image::AnimationFormat& formatOf(const Invocation& invocation, const std::string& out)
{
    if (const std::optional<std::string> name = invocation.value(kFormatOption.name)) {
        return *formats::image::animationFormatNamed(*name);
    }
    return formats::image::animationFormatFor(out);
}

// The formats as the help lists them, a line each: the name --format takes,
// the extensions, and the delays the format keeps.
std::string animationFormatsHelp()
{
    std::string help;
    for (const formats::image::AnimationFormat* format : formats::image::animationFormats()) {
        std::string extensions;
        for (std::size_t i = 0; i < format->extensions.size(); ++i) {
            extensions += (i == 0 ? "" : i + 1 == format->extensions.size() && !format->takesOtherNames ? " or " : ", ") +
                          std::string(format->extensions[i]);
        }
        if (format->takesOtherNames) {
            extensions += ", any other name or \"-\"";
        }
        help += modCore::wrappedText("--format " + std::string(format->formatName) + " (" + std::string(format->name) +
                                         "): OUT ending in " + extensions + "; --delay " +
                                         std::string(format->delayHelp) + ".",
                                     2);
    }
    return help;
}

std::string previewDetails()
{
    return "Writes catalogue entry SPRITE (0 to " + std::to_string(rom::catalogue().size() - 1) +
           ") as a looping animation, in the format\n"
           "--format names, else the one OUT's extension names:\n" +
           animationFormatsHelp() +
           "--frames LIST gives the frames in the order shown, frame numbers 0 to 5\n"
           "separated by commas (0,1,2,1); a frame may come more than once. Without it\n"
           "the six frames are shown in order.\n"
           "--delay MS is how long each frame stays, " + std::to_string(kDefaultDelayMs) +
           " ms without it, in the format's\nrange.\n" +
           scaleHelp() + paletteHelp() +
           "The ROM is only read. OUT is replaced as a whole or not at all, as export\n"
           "replaces its image, and a symbolic link as OUT is refused, dangling or\n"
           "not; \"-\" writes the animation to standard output.\n";
}

const std::string& previewSummary()
{
    static const std::string summary = [] {
        std::string names;
        const std::vector<const formats::image::AnimationFormat*>& formats = formats::image::animationFormats();
        for (std::size_t i = 0; i < formats.size(); ++i) {
            names += (i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + std::string(formats[i]->name);
        }
        return "write a sprite's frames as a looping " + names;
    }();
    return summary;
}

Outcome runPreview(const Invocation& invocation, std::ostream&)
{
    const std::string& romPath = invocation.operand("ROM");
    const std::string& outPath = invocation.operand("OUT");
    const bool toStream = outPath == exchange::kStandardStream;
    const formats::image::AnimationFormat& format = formatOf(invocation, outPath);

    const int delay = delayOf(invocation);
    if (const formats::Refusal refusal = format.delayRefusal(delay)) {
        return usageError("--delay " + std::to_string(delay) + ": " + refusal.text() + ". Nothing was written.");
    }
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    if (const std::optional<std::string> frames = invocation.value(kFramesOption.name)) {
        order = frameOrderOf(*frames).frames;
    }

    if (std::string problem = linkAsOutput(outPath); !problem.empty()) {
        return failed(std::move(problem));
    }
    // Replacing the ROM with the animation would lose the ROM.
    if (!toStream && sameFile(romPath, outPath)) {
        return failed(modCore::quoted(outPath) +
                      " is the ROM itself; the animation must go to another file. The ROM was left as it was.");
    }
    const ColourRuleChoice colours = colourRuleOf(invocation, romPath, PaletteUse::Writing);
    if (!colours.problem.empty()) {
        return failed(colours.problem + " Nothing was written.");
    }
    const exchange::SpriteFrames frames = exchange::spriteFrames(invocation.sprite, std::nullopt);
    std::vector<std::uint8_t> bytes(frames.byteCount());
    if (const files::FileResult result = rom::readRomBytes(romPath, frames.offset(), bytes); !result) {
        return failed(exchange::romProblem(result, frames) + " Nothing was written.");
    }

    // Each of the sprite's frames that the order shows is enlarged once, in
    // the order it first appears, however long the order is.
    const int scale = scaleOf(invocation);
    formats::image::Animation animation;
    std::array<std::optional<std::size_t>, rom::kFramesPerSprite> placeOf{};
    for (const int frame : order) {
        std::optional<std::size_t>& place = placeOf[static_cast<std::size_t>(frame)];
        if (!place) {
            const auto at = bytes.data() + static_cast<std::size_t>(frame) * modCore::kFrameBytes;
            const modCore::SpriteFrame decoded = modCore::SpriteFrame::fromBytes(
                std::span<const std::uint8_t, modCore::kFrameBytes>(at, modCore::kFrameBytes));
            place = animation.frames.size();
            animation.frames.push_back(
                {formats::image::scaledUp(exchange::framesToImage(std::span(&decoded, 1), colours.rule), scale), delay});
        }
        animation.order.push_back(*place);
    }
    const formats::image::EncodedAnimation encoded = format.encode(animation);
    const std::string shownName = toStream ? std::string("standard output") : modCore::quoted(outPath);
    if (!encoded.ok()) {
        return failed(shownName + " could not be written: the animation could not be encoded (" +
                      modCore::shownText(encoded.refusal.text()) + ")." + (toStream ? "" : " The file was not touched."));
    }
    const files::FileResult result = toStream ? files::writeToStream(files::kStandardOutput, "standard output", encoded.bytes)
                                              : files::replaceFile(outPath, encoded.bytes, files::AtLink::Refuse);
    return result ? succeeded() : failed(files::describe(result));
}

}  // namespace

extern const Command kPreviewCommand;
const Command kPreviewCommand = {
    .name = "preview",
    .operands = {{"ROM"}, {"SPRITE", OperandKind::Sprite}, {"OUT"}},
    .options = {kScaleOption, kPaletteOption, kDelayOption, kFramesOption, kFormatOption},
    .summary = previewSummary(),
    .details = previewDetails,
    .run = runPreview,
};

}  // namespace cli::commands
