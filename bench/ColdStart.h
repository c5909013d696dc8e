#pragma once

// The first argument that makes brimvale-bench a start-up child: it shows
// one window in its fresh process and ends at its first paint, without
// tearing down.
inline constexpr const char* kStartUpChildFlag = "--start-up-child";

// Runs the child for "editor" (frmMain) or "empty" (an empty main window of
// the editor's size with a menu bar and a line of text) and never returns.
[[noreturn]] void runStartUpChild(int argc, char* argv[]);
