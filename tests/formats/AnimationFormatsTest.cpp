// The table of animated formats: a file's format by its name's extension,
// in either case, the one that takes other names for any other name, and a
// format by the name --format takes.

#include "formats/image/AnimationFormats.h"

#include <gtest/gtest.h>

#include <string>

namespace formats::image {
namespace {

TEST(AnimationFormats, TheExtensionChoosesTheFormatAndAnyOtherNameGivesAGif)
{
    const struct {
        std::string fileName;
        std::string format;
    } cases[] = {
        {"walk.gif", "gif"},     {"walk.png", "apng"},      {"WALK.PNG", "apng"}, {"walk.apng", "apng"},
        {"walk.Apng", "apng"},   {"dir.png/walk", "gif"},   {"walk", "gif"},      {"-", "gif"},
        {"walk.png.gif", "gif"}, {"walk.gif.png", "apng"},  {"walkpng", "gif"},   {"walk.pngs", "gif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(animationFormatFor(c.fileName).formatName, c.format);
    }
    EXPECT_EQ(animationFormatNames(), "gif or apng");
    for (const AnimationFormat* format : animationFormats()) {
        SCOPED_TRACE(std::string(format->name));
        EXPECT_EQ(animationFormatNamed(format->formatName), format);
        EXPECT_EQ(format->delayRefusal(150).text(), "");
        EXPECT_NE(format->delayRefusal(0).text(), "");
    }
    EXPECT_EQ(animationFormatNamed("png"), nullptr);
    EXPECT_EQ(animationFormatNamed("GIF"), nullptr) << "--format takes the names as they are written";
}

}  // namespace
}  // namespace formats::image
