#pragma once
// Replacing a file safely: the new content is written to a fresh file beside the target, created
// exclusively, and renamed over the target only once it is complete. A link of the target's name is
// replaced, never written through; a running program can be replaced; a failure (a full disk
// among them) leaves the old file as it was, and the temporary file is removed. Used by the launcher
// for the programs and "ver.dat" and by the catalogue update for the files it copies.
#include <cstddef>
#include <filesystem>
#include <string>

namespace filerep {

// The system's error number of a failed step; 0 when none failed.
using ErrorNumber = int;

// A temporary file beside `target` ("<target><suffix><random>"), renamed over the target by
// replaceTarget(); removed unless it has replaced the target.
class ReplacementFile {
public:
    ReplacementFile(const std::filesystem::path& target, const std::string& suffix);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // False when no temporary file could be made; error() says why.
    bool isOpen() const { return fd_ >= 0; }
    ErrorNumber error() const { return error_; }

    // Appends bytes; false, with error() set, when the file takes no more.
    bool write(const char* data, std::size_t size);
    // Sets the permission bits (rwx for owner, group, others; nothing else). Nothing on Windows.
    bool setMode(unsigned mode);
    // Flushes (when asked), closes and renames the file over the target. False, with error() set,
    // when any of that fails; the target is then left as it was.
    bool replaceTarget(bool flushToDisk);

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    int fd_ = -1;
    ErrorNumber error_ = 0;
};

// ---- reading without surprises ----

// What an open file is.
enum class FileKind { Regular, Folder, Other };

// A file opened for reading (never blocking on a pipe); closed when it goes.
class InputFile {
public:
    InputFile(const std::filesystem::path& file, bool followLinks);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when it could not be opened; error() says why (ENOENT also for a link to nothing).
    bool isOpen() const { return fd_ >= 0; }
    ErrorNumber error() const { return error_; }
    // What it is; false, with error() set, when that cannot be found out.
    bool kind(FileKind& out);
    // Its permission bits (0 on Windows).
    unsigned mode() const { return mode_; }
    // Reads up to `size` bytes: the count, 0 at the end, -1 with error() set on failure.
    long long read(char* buffer, std::size_t size);

private:
    int fd_ = -1;
    unsigned mode_ = 0;
    ErrorNumber error_ = 0;
};

// How a copy is made.
struct CopyOptions {
    std::string suffix;       // of the temporary name
    bool executable = false;  // the copy can be run (executableMode)
    bool flushToDisk = false; // synced before it replaces the target
};

// Replaces `target` by a copy of the regular file `source` (a link is not followed), keeping its
// permission bits (without setuid, setgid and sticky). Returns 0 or the error number of the step
// that failed (EINVAL when `source` is no regular file); the target is then left as it was.
ErrorNumber copyOver(const std::filesystem::path& source, const std::filesystem::path& target,
                     const CopyOptions& options);

// The permission bits of a copy made executable: bits that let someone run it stay as they are;
// otherwise every read bit gains its run bit, the owner's always.
unsigned executableMode(unsigned mode);

} // namespace filerep
