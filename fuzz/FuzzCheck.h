#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/Quoted.h"

// A broken property stops the run at once, so that libFuzzer keeps the input
// that broke it as a crash artifact; the input is echoed escaped, because
// most of them are not printable.
inline void fuzzCheck(bool holds, const char* property, std::string_view input)
{
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\ninput (%zu bytes): \"", property, input.size());
    for (const char ch : input) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\')
            std::fputc(byte, stderr);
        else
            std::fprintf(stderr, "\\x%02X", byte);
    }
    std::fprintf(stderr, "\"\n");
    std::abort();
}

// A message for the terminal holds no control character and no invalid
// UTF-8 of its own: whatever came from the input is shown escaped.
inline void fuzzCheckShown(std::string_view message, const char* property, std::string_view input)
{
    fuzzCheck(modCore::shownText(message) == message, property, input);
}

// The same for a text of many lines, such as info's output.
inline void fuzzCheckShownLines(std::string_view text, const char* property, std::string_view input)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        fuzzCheckShown(text.substr(0, end), property, input);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

// AddressSanitizer keeps freed memory out of use for a while, 256 MB of it by
// default, and that counts in the fuzzer's memory limit: an input that makes
// a few images of the 16 MiB that an IPS patch may reach would then count as
// a finding, though the tool holds a tenth of that. A smaller quarantine
// leaves the limit to what the code under test itself holds. Each target is
// one source file, so this is defined once a program.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
