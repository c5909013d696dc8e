#pragma once

#include <optional>
#include <string>

namespace testsupport {

// Fixtures that are not regular files. Each answer is empty when the file was
// made at exactly that path, and otherwise says why it could not be, so that
// the test skips with the reason instead of blaming the product for a file
// that is not there or lies elsewhere.
using Unmade = std::optional<std::string>;

[[nodiscard]] Unmade makeFifo(const std::string& path);

// A Unix socket bound at path and closed again: what is left is the socket's
// node, which no process listens on. A path longer than a socket's address
// may hold is refused, never cut short.
[[nodiscard]] Unmade makeSocket(const std::string& path);

// A character device of the test's own with the numbers of /dev/null, so
// that a regression replaces the test's node, never the system's.
[[nodiscard]] Unmade makeNullDevice(const std::string& path);

// The fixture's answer, for a prepare step that returns a path: throws
// FixtureUnavailable with the reason, which the test turns into a skip.
struct FixtureUnavailable {
    std::string reason;
};
void require(const Unmade& made);

}  // namespace testsupport
