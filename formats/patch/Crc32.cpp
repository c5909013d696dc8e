#include "formats/patch/Crc32.h"

#include <zlib.h>

#include <cstddef>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BRIMVALE_CRC32_FOLDING 1
#endif

namespace formats::patch {

namespace {

#ifdef BRIMVALE_CRC32_FOLDING

// Carry-less multiplication folds 64 bytes a step into four 128-bit lanes,
// then into one, and a Barrett reduction takes that to the 32-bit remainder.
// The constants are those of this reflected polynomial P(x): x^n mod P(x) for
// each fold distance, P(x) itself and its Barrett quotient. crc is the
// running remainder, before the final inversion; length is at least 64 and a
// multiple of 16.
constexpr std::size_t kFoldedAtLeast = 64;

#define BRIMVALE_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

BRIMVALE_FOLDING_TARGET inline __m128i load(const std::uint8_t* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The fold of a lane by a distance: its low half times one constant, its
// high half times the other, and the next 16 bytes added in.
BRIMVALE_FOLDING_TARGET inline __m128i fold(__m128i lane, __m128i constants, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

BRIMVALE_FOLDING_TARGET std::uint32_t foldedCrc(const std::uint8_t* at, std::size_t length, std::uint32_t crc)
{
    const __m128i by512 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i by128 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i by64 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

    __m128i x1 = _mm_xor_si128(load(at), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(at + 16);
    __m128i x3 = load(at + 32);
    __m128i x4 = load(at + 48);
    at += 64;
    length -= 64;
    for (; length >= 64; at += 64, length -= 64) {
        x1 = fold(x1, by512, load(at));
        x2 = fold(x2, by512, load(at + 16));
        x3 = fold(x3, by512, load(at + 32));
        x4 = fold(x4, by512, load(at + 48));
    }
    x1 = fold(x1, by128, x2);
    x1 = fold(x1, by128, x3);
    x1 = fold(x1, by128, x4);
    for (; length >= 16; at += 16, length -= 16) {
        x1 = fold(x1, by128, load(at));
    }

    // 128 bits to 64, then the Barrett reduction to 32.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, by128, 0x10));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), by64, 0x00));
    __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
    quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, low32), barrett, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, quotient), 1));
}

bool canFold()
{
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous)
{
    const std::uint8_t* at = bytes.data();
    std::size_t left = bytes.size();
    uLong crc = previous;
#ifdef BRIMVALE_CRC32_FOLDING
    // A patch is checked against the whole of a ROM up to three times; where
    // the processor multiplies without carries, the bulk is folded, a
    // fraction of an instruction a byte, and zlib takes the last bytes.
    if (left >= kFoldedAtLeast && canFold()) {
        const std::size_t folded = left & ~std::size_t{15};
        crc = ~foldedCrc(at, folded, ~previous);
        at += folded;
        left -= folded;
    }
#endif
    // zlib gives 0 for a null pointer whatever came before, so no bytes left
    // (an empty run among them) keep the value as it is.
    return static_cast<std::uint32_t>(left == 0 ? crc : crc32_z(crc, at, left));
}

}  // namespace formats::patch
