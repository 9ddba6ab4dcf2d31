#pragma once
// Unpacking an update package (a ZIP file) into the staging folder `rir/`, and the copy of its
// `files/` tree over the program folder.
//
// A package comes from outside and is treated as untrusted: every entry is checked before anything
// is written. An entry whose path is absolute or climbs out with "..", a symbolic or hard link, any
// entry that is neither a file nor a folder, a name that is a file in one entry and a folder in
// another, and a package whose files would expand past the size
// bound or the free disk space are refused, and so is a damaged or unreadable ZIP file. The entries
// are first unpacked into a fresh folder inside the staging folder and moved into place only when
// the whole package unpacked cleanly, so a refused package changes nothing in `rir/`.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

struct archive_entry;

namespace update {

// A package that is refused or cannot be unpacked; the message says why, for the user.
class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct UnpackLimits {
    // Most bytes the files of one package may expand to (never more than the free disk space).
    std::uint64_t maxBytes = std::uint64_t(4) << 30;
};

// Asked between entries and blocks; true stops the work.
using StopRequested = std::function<bool()>;

// The relative path, "/"-separated, at which an entry name lands inside the staging folder ("\" is a
// separator too, "." parts are dropped); "" for the staging folder itself. Throws PackageError for
// an absolute name (also "C:..." and "\\server\..."), for a ".." part and for an empty name.
std::string CheckedEntryPath(std::string_view entryName);

// What a checked entry is.
enum class EntryKind { File, Folder };

// Checks one entry of a package as libarchive reads it: its name (CheckedEntryPath, the result goes
// to `relative`) and its kind. Throws PackageError for a hard link, a symbolic link and anything
// that is neither a file nor a folder.
EntryKind CheckedEntry(archive_entry* entry, std::string& relative);

// A file name given as UTF-8 text.
std::filesystem::path PathFromUtf8(std::string_view text);

// Unpacks `package` into `staging` (created when missing) with its folder structure, overwriting
// files that are there. Throws PackageError when the package is refused or damaged (nothing in
// `staging` has changed then) and std::filesystem::filesystem_error when a file cannot be written.
// Returns false when stopped before the files were moved into place.
bool UnpackPackage(const std::filesystem::path& package, const std::filesystem::path& staging,
                   const UnpackLimits& limits = {}, const StopRequested& stop = {});

// Copies the tree `from` with all its sub-folders over `to`, overwriting files; links in `from` are
// left out. Nothing happens when `from` does not exist. Throws std::filesystem::filesystem_error
// when a file cannot be copied. Returns false when stopped.
bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to,
              const StopRequested& stop = {});

} // namespace update
