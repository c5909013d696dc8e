// Fills the tool's manual page with what the tables of formats say: the
// palette sources --palette reads and the patch formats of diff, apply and
// patch-info, so that a new row reaches the page as it reaches the help.
//
//   brimvale-manual-formats IN OUT
//
// A line of IN that is only a marker below becomes the lines it stands for;
// a marker inside a line becomes words. Every other line is copied.

#include "formats/palette/PaletteFormats.h"
#include "formats/patch/PatchFormats.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Text as roff sets it: a backslash and a dash as themselves, and no line
// that roff would take for a request.
std::string roff(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

std::string sentence(std::string_view text)
{
    std::string out = roff(text);
    if (!out.empty() && std::islower(static_cast<unsigned char>(out.front()))) {
        out.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(out.front())));
    }
    return out;
}

// "an IPS", "a BPS": the article as the letter is spoken.
std::string withArticle(std::string_view name)
{
    const bool vowelSound = !name.empty() && std::string_view("AEFHILMNORSX").find(name.front()) != std::string_view::npos;
    return (vowelSound ? "an " : "a ") + std::string(name);
}

std::string joinedWithOr(const std::vector<std::string>& words)
{
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
        out += words[i];
    }
    return out;
}

// "GIMP palette, such as \fBgame.gpl\fP", and a name of the example's stem
// for each other extension of the row.
std::string paletteSources()
{
    std::string out;
    for (const formats::palette::PaletteFormat* format : formats::palette::paletteFormats()) {
        const std::string example(format->example);
        const std::string stem = example.substr(0, example.rfind('.'));
        std::vector<std::string> names = {"\\fB" + roff(example) + "\\fP"};
        for (const std::string_view extension : format->extensions) {
            if (stem + std::string(extension) != example) names.push_back("\\fB" + roff(stem + std::string(extension)) + "\\fP");
        }
        out += ".TP\n" + roff(format->name) + ", such as " + joinedWithOr(names) + "\n" + sentence(format->description) +
               "\n";
    }
    return out;
}

std::string patchNames()
{
    std::vector<std::string> names;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) names.emplace_back(format->name);
    return joinedWithOr(names);
}

std::string patchSynopsis()
{
    std::string out;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        out += ".RB [ " + roff(format->option) + "\n.IR PATCH ]\n";
    }
    return out;
}

std::string diffPatchOptions()
{
    std::string out;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        out += ".B " + roff(format->option) + "\n.I PATCH\nalso writes " + roff(format->madeHelp) + "\n";
    }
    return out;
}

std::string appliedPatches()
{
    std::string out;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        out += sentence(format->appliedHelp) + "\n";
    }
    return out;
}

std::string describedPatches()
{
    std::string out;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        if (!out.empty()) out += "; ";
        out += "for " + std::string(format->name) + ", " + roff(format->describedHelp);
    }
    return out;
}

std::string patchOptions()
{
    std::string out;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        out += ".TP\n.BI " + roff(format->option) + " \" PATCH\"\nFor\n.BR diff :\nwrite " +
               withArticle(format->name) + " patch from\n.I ROM_A\nto\n.IR ROM_B .\n";
    }
    return out;
}

struct Marker {
    std::string_view name;
    std::string (*text)();
    bool wholeLine;
};

const Marker kMarkers[] = {
    {"{{PALETTE_SOURCES}}", paletteSources, true},  {"{{PATCH_SYNOPSIS}}", patchSynopsis, true},
    {"{{DIFF_PATCH_OPTIONS}}", diffPatchOptions, true}, {"{{APPLIED_PATCHES}}", appliedPatches, true},
    {"{{PATCH_OPTIONS}}", patchOptions, true},      {"{{PATCH_NAMES}}", patchNames, false},
    {"{{DESCRIBED_PATCHES}}", describedPatches, false},
};

std::string filled(std::string line)
{
    for (const Marker& marker : kMarkers) {
        if (marker.wholeLine) {
            if (line == marker.name) return marker.text();
            continue;
        }
        for (std::size_t at = line.find(marker.name); at != std::string::npos; at = line.find(marker.name, at)) {
            const std::string words = marker.text();
            line.replace(at, marker.name.size(), words);
            at += words.size();
        }
    }
    return line + "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: brimvale-manual-formats IN OUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "brimvale-manual-formats: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream page;
    for (std::string line; std::getline(in, line);) page << filled(line);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page.str();
    out.close();
    if (!out) {
        std::cerr << "brimvale-manual-formats: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
