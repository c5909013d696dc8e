#pragma once

#include <string>

namespace formats {

// Why a reader or writer of a format said no: where it stopped, as a message
// names the place ("line 3", "byte 772", "frame 1", "as an image"), or
// nothing when the reason is of the whole; and why, one clause without a
// closing stop ("an ACT file is 768 or 772 bytes, not 775"). A refusal does
// not name the file, which the caller puts before it; only a reader that is
// given the file's name to say (an image row) says why in a whole sentence
// that names it.
//
// Every result of formats/ holds one. A refusal left as it was made
// refuses nothing: it says no once why is set, and why is set whenever
// anything is refused.
struct Refusal {
    std::string where;
    std::string why;

    explicit operator bool() const { return !why.empty(); }

    // "line 3: not a colour", or why alone when there is no place; empty
    // when nothing was refused.
    std::string text() const { return where.empty() ? why : where + ": " + why; }

    friend bool operator==(const Refusal&, const Refusal&) = default;
};

}  // namespace formats
