#pragma once

#include "formats/palette/PaletteFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// What the palette format tests share: files written out byte by byte or as
// text, the colours and places of a read, and the table of refusals.
namespace paletteTest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes textBytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Bytes followed by more bytes, so that a fixture can be a header and parts.
inline Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline std::vector<formats::Argb> coloursOf(const formats::palette::PaletteRead& read)
{
    std::vector<formats::Argb> colours;
    for (const formats::palette::Entry& entry : read.entries) colours.push_back(entry.colour);
    return colours;
}

inline std::vector<std::string> originsOf(const formats::palette::PaletteRead& read)
{
    std::vector<std::string> origins;
    for (const formats::palette::Entry& entry : read.entries) origins.push_back(entry.origin);
    return origins;
}

// A malformed file and the place and the part of the reason its refusal
// must give.
struct RefusedFile {
    std::string label;
    Bytes file;
    std::string where;
    std::string why;
};

inline std::ostream& operator<<(std::ostream& out, const RefusedFile& refused)
{
    return out << refused.label;
}

inline void expectRefused(const formats::palette::PaletteFormat& format, const RefusedFile& refused)
{
    const formats::palette::PaletteRead read = format.read(refused.file);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.refusal.where, refused.where);
    EXPECT_NE(read.refusal.why.find(refused.why), std::string::npos) << read.refusal.why;
    EXPECT_TRUE(read.entries.empty());
}

}  // namespace paletteTest
