#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace nelumo::files {

// Opens a regular file for reading without blocking and gives its status; -1 for a folder, a
// pipe, a device or a file that does not open.
int OpenRegularFile(const std::string& path, struct stat& status);

// Reads up to n bytes at offset, going on after short reads, until the end of the file.
size_t ReadFullyAt(int fd, uint64_t offset, uint8_t* out, size_t n);

// What a bounded read found.
struct ReadResult {
    bool opened = false; // the path named a regular file that could be opened
    bool failed = false; // a read error ended the reading early
    size_t count = 0;    // bytes read
};

// Reads at most limit bytes from the start of a regular file. The file is opened without
// blocking, so that a named pipe cannot hang the caller; a folder, a pipe or a device is
// not opened.
ReadResult ReadAtMost(const std::string& path, void* buffer, size_t limit);

// A small file read whole, as ReadAtMost reads it: the contents, or why not.
enum class SmallFileRead { Read, NotOpened, Failed, TooLarge };
SmallFileRead ReadSmallFile(const std::string& path, size_t limit, std::string& contents);

// Which file a path named when it was looked at: the file itself (device and inode) and, as
// far as its status tells, its contents (size and time of the last change of its contents).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const struct stat& status);

// Opens the regular file at path, takes its identity and closes it again; false when the
// path names no regular file that opens.
bool IdentifyRegularFile(const std::string& path, FileIdentity& identity);

// Writes all n bytes to a descriptor, going on after short writes and interruptions; false on
// any error.
bool WriteAll(int fd, const void* bytes, size_t n);
// The same for a text.
bool WriteAll(int fd, std::string_view text);

// How ReplaceFile failed.
enum class ReplaceError {
    None,
    Create, // no temporary file could be made beside the target
    Write,  // writing or syncing it failed (a full disk)
    Rename, // it could not take the target's place
};

// Puts the bytes in place of the file at path, whole or not at all: they go to a temporary
// file beside it, which is synced and renamed over the target, and the folder is synced. A
// replaced file keeps its permission bits; a new one gets rw for everyone the umask allows,
// never for others to write. On failure the temporary file is removed and the old file (or
// no file) is left as it was.
ReplaceError ReplaceFile(const std::string& path, const void* bytes, size_t n);

} // namespace nelumo::files
