#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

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
