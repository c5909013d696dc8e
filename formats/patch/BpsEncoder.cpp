#include "formats/patch/BpsEncoder.h"

#include "formats/patch/Crc32.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

namespace formats::patch::bps {

namespace {

std::string count(std::uint64_t value) { return std::to_string(value); }

void putLe32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift & 0xFF));
    }
}

void putNumber(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    while (true) {
        const auto low = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
        if (value == 0) {
            out.push_back(static_cast<std::uint8_t>(0x80 | low));
            return;
        }
        out.push_back(low);
        --value;
    }
}

std::size_t numberSize(std::uint64_t value)
{
    std::size_t size = 1;
    while (value >>= 7) {
        --value;
        ++size;
    }
    return size;
}

std::uint64_t actionNumber(Action action, std::uint64_t length)
{
    return (length - 1) << 2 | static_cast<std::uint64_t>(action);
}

std::uint64_t distanceNumber(std::int64_t distance)
{
    return distance < 0 ? (static_cast<std::uint64_t>(-distance) << 1 | 1) : static_cast<std::uint64_t>(distance) << 1;
}

// Copies are found through a hash of the eight bytes at each place, over the
// source and the target written so far, each bucket a chain of places,
// newest first. A hash suits patches of edited ROMs: it is built in one pass
// of cheap steps, where a suffix array needs a sort of both files that alone
// takes most of the time allowed, and the copies that pay in these patches
// are long (a sprite, a moved table) or at a known place (where the last copy
// ended, the same place, the byte before), which are tried as well.
constexpr std::size_t kKey = 8;
constexpr int kMostCandidates = 32;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

std::uint64_t load8(const std::uint8_t* at)
{
    std::uint64_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// How many bytes from a and b agree, up to most.
std::size_t agreeing(const std::uint8_t* a, const std::uint8_t* b, std::size_t most)
{
    std::size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (n + 8 <= most) {
            const std::uint64_t differ = load8(a + n) ^ load8(b + n);
            if (differ != 0) return n + static_cast<std::size_t>(std::countr_zero(differ) / 8);
            n += 8;
        }
    }
    while (n < most && a[n] == b[n]) ++n;
    return n;
}

// Places are at most 16 MiB, so their difference always fits.
std::int64_t signedDistance(std::size_t from, std::size_t to)
{
    return static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from);
}

struct Choice {
    Action action = Action::targetRead;
    std::size_t from = 0;
    std::size_t length = 0;
    std::int64_t gain = std::numeric_limits<std::int64_t>::min();
};

class Encoder {
public:
    Encoder(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
        : source_(source), target_(target)
    {
        // A bucket for every two places: runs of one byte are left out of
        // the chains, and a smaller table is quicker to set up and stays in
        // the caches. The chain is read only where it was written.
        int bits = 12;
        while (bits < 22 && (std::size_t{2} << bits) < source.size() + target.size()) ++bits;
        bits_ = bits;
        heads_.assign(std::size_t{1} << bits, kNone);
        chain_ = std::make_unique_for_overwrite<std::uint32_t[]>(source.size() + target.size());
        for (std::size_t at = 0; at + kKey <= source.size(); ++at) {
            if (at > 0 && load8(source.data() + at) == load8(source.data() + at - 1)) continue;
            insert(hashAt(source.data() + at), static_cast<std::uint32_t>(at));
        }
    }

    Made run()
    {
        out_.assign(kMagic.begin(), kMagic.end());
        putNumber(out_, source_.size());
        putNumber(out_, target_.size());
        putNumber(out_, 0);
        std::size_t at = 0;
        std::size_t literal = 0;
        while (at < target_.size()) {
            const Choice choice = best(at);
            // A copy inside a run of held bytes cuts it in two, and the
            // second part costs a number of its own.
            const std::int64_t needed = literal < at ? 2 : 1;
            if (choice.gain < needed) {
                insertTarget(at);
                ++at;
                continue;
            }
            flushLiteral(literal, at);
            emit(choice);
            for (std::size_t i = 0; i < choice.length; ++i) insertTarget(at + i);
            at += choice.length;
            literal = at;
        }
        flushLiteral(literal, at);
        putLe32(out_, crc32(source_));
        putLe32(out_, crc32(target_));
        putLe32(out_, crc32(out_));
        made_.patch = std::move(out_);
        return std::move(made_);
    }

private:
    std::size_t hashAt(const std::uint8_t* at) const
    {
        return static_cast<std::size_t>((load8(at) * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }

    void insert(std::size_t hash, std::uint32_t place)
    {
        chain_[place] = heads_[hash];
        heads_[hash] = place;
    }

    // Target places join the chains as they are passed, so that a copy from
    // the target only ever reads bytes already written.
    void insertTarget(std::size_t at)
    {
        if (at + kKey > target_.size()) return;
        if (at > 0 && load8(target_.data() + at) == load8(target_.data() + at - 1)) return;
        insert(hashAt(target_.data() + at), static_cast<std::uint32_t>(source_.size() + at));
    }

    void consider(Choice& choice, Action action, std::size_t from, std::size_t length, std::int64_t distance)
    {
        if (length == 0) return;
        std::int64_t cost = static_cast<std::int64_t>(numberSize(actionNumber(action, length)));
        if (action == Action::sourceCopy || action == Action::targetCopy) {
            cost += static_cast<std::int64_t>(numberSize(distanceNumber(distance)));
        }
        const std::int64_t gain = static_cast<std::int64_t>(length) - cost;
        if (gain > choice.gain || (gain == choice.gain && length > choice.length)) {
            choice = {action, from, length, gain};
        }
    }

    void considerSource(Choice& choice, std::size_t from, std::size_t at)
    {
        if (from >= source_.size()) return;
        const std::size_t most = std::min(source_.size() - from, target_.size() - at);
        const std::size_t length = agreeing(source_.data() + from, target_.data() + at, most);
        if (from == at) {
            consider(choice, Action::sourceRead, from, length, 0);
        } else {
            consider(choice, Action::sourceCopy, from, length, signedDistance(sourceAt_, from));
        }
    }

    void considerTarget(Choice& choice, std::size_t from, std::size_t at)
    {
        if (from >= at) return;
        const std::size_t length = agreeing(target_.data() + from, target_.data() + at, target_.size() - at);
        consider(choice, Action::targetCopy, from, length, signedDistance(targetAt_, from));
    }

    Choice best(std::size_t at)
    {
        Choice choice;
        considerSource(choice, at, at);
        considerSource(choice, sourceAt_, at);
        considerTarget(choice, targetAt_, at);
        if (at > 0) considerTarget(choice, at - 1, at);
        if (at + kKey <= target_.size()) {
            std::uint32_t place = heads_[hashAt(target_.data() + at)];
            for (int tried = 0; place != kNone && tried < kMostCandidates; ++tried, place = chain_[place]) {
                if (place < source_.size()) {
                    considerSource(choice, place, at);
                } else {
                    considerTarget(choice, place - source_.size(), at);
                }
            }
        }
        return choice;
    }

    void flushLiteral(std::size_t from, std::size_t to)
    {
        if (from == to) return;
        putNumber(out_, actionNumber(Action::targetRead, to - from));
        out_.insert(out_.end(), target_.begin() + static_cast<std::ptrdiff_t>(from),
                    target_.begin() + static_cast<std::ptrdiff_t>(to));
        ++made_.actions[static_cast<std::size_t>(Action::targetRead)];
    }

    void emit(const Choice& choice)
    {
        putNumber(out_, actionNumber(choice.action, choice.length));
        if (choice.action == Action::sourceCopy) {
            putNumber(out_, distanceNumber(signedDistance(sourceAt_, choice.from)));
            sourceAt_ = choice.from + choice.length;
        } else if (choice.action == Action::targetCopy) {
            putNumber(out_, distanceNumber(signedDistance(targetAt_, choice.from)));
            targetAt_ = choice.from + choice.length;
        }
        ++made_.actions[static_cast<std::size_t>(choice.action)];
    }

    std::span<const std::uint8_t> source_;
    std::span<const std::uint8_t> target_;
    int bits_ = 12;
    std::vector<std::uint32_t> heads_;
    std::unique_ptr<std::uint32_t[]> chain_;
    std::size_t sourceAt_ = 0;
    std::size_t targetAt_ = 0;
    std::vector<std::uint8_t> out_;
    Made made_;
};

}  // namespace

Made makePatch(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    for (const auto& [side, bytes] : {std::pair{"source", source}, std::pair{"target", target}}) {
        if (bytes.size() > kMostSize) {
            Made refused;
            refused.refusal.why = std::string("the ") + side + " is " + count(bytes.size()) + " bytes, more than the " +
                                  count(kMostSize) + " bytes of the largest ROM";
            return refused;
        }
    }
    return Encoder(source, target).run();
}

}  // namespace formats::patch::bps
