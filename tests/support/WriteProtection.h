#pragma once

#include <string>

namespace testsupport {

// Whether this process can open the file for reading and writing.
bool openableForWriting(const std::string& path);

// The immutable attribute, which stops even a superuser from writing; false
// where the file system or the process's rights do not allow it.
bool setImmutable(const std::string& path, bool on);

// A file this process cannot open for writing while the object lives:
// read-only permissions and, for a superuser, who ignores those, the
// immutable attribute where the file system has it.
class WriteProtection {
public:
    explicit WriteProtection(std::string path);
    WriteProtection(const WriteProtection&) = delete;
    WriteProtection& operator=(const WriteProtection&) = delete;
    ~WriteProtection();

    bool effective() const { return !openableForWriting(path_); }

private:
    std::string path_;
    bool immutable_ = false;
};

}  // namespace testsupport
