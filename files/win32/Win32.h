#pragma once

#include <string>

// What the Win32 layer shares: the program keeps every path as UTF-8 text,
// and every Win32 call takes UTF-16.
typedef void* HANDLE;

namespace files::win32 {

// text as UTF-16, or an error (ERROR_NO_UNICODE_TRANSLATION for bytes that
// are not UTF-8) with wide left empty: 0 or the error.
int wideOf(const std::string& text, std::wstring& wide);

// UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string textOfWide(const std::wstring& wide);

// The Win32 handle under a descriptor of the C runtime.
HANDLE handleOf(int fd);

// A descriptor of the C runtime that owns handle, so that the layer's
// Descriptor closes it; -1 when the runtime has no room for it, the handle
// then closed here.
int descriptorOf(HANDLE handle);

// The path a handle's file has now, the system's "\\?\" prefix taken off;
// empty when the system could not say.
std::string finalPath(HANDLE handle);

// Opens (or makes) name in the temporary folder, a file that only carries
// locks, shared with every other run: 0 or the error; fd is its descriptor.
// Such files stay there, empty, for the next run: a removal could not tell
// whether another run is about to lock one.
int openLockFile(const std::string& name, int& fd);

}  // namespace files::win32
