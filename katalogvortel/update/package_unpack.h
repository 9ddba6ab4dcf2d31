#pragma once
// Unpacking an update package (a ZIP file) into the staging folder `rir/`, and the copy of its
// `files/` tree over the program folder.
//
// A package comes from outside and is treated as untrusted: every entry is checked before anything
// is written. An entry whose path is absolute or climbs out with "..", a name holding a zero byte
// or marked as UTF-8 without being UTF-8, a symbolic or hard link, any entry that is neither a file
// nor a folder, a name that is a file in one entry and a folder in another, an entry holding more
// data than it declares, and a package whose files would expand past the size bound, or that
// together with the copy of its `files/` tree would not fit on the disk, are refused, and so is a
// damaged or unreadable ZIP file. The entries are first unpacked into a fresh folder inside the
// staging folder and moved into place only when the whole package unpacked cleanly, so a refused
// package changes nothing in `rir/`. Files keep the permission bits stored with them.
//
// The copy of `files/` never writes the catalogue database, the previous database or SQLite's
// files beside them, nor a program file, nor anything inside the staging folder; it replaces each
// file through a temporary copy beside it, and a file that cannot be copied is logged and the
// copy goes on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct archive_entry;

namespace update {

// A package that is refused or cannot be unpacked; the message says why, for the user.
class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder of a package whose tree is copied over the program folder.
inline constexpr const char* FilesFolder = "files";

struct UnpackLimits {
    // Most bytes the files of one package may expand to.
    std::uint64_t maxBytes = std::uint64_t(4) << 30;
    // From this size on, the unpacking logs its step and its progress (every 5 %).
    std::uint64_t progressFromBytes = std::uint64_t(32) << 20;
    // The free disk space; measured in the staging folder when not given.
    std::optional<std::uint64_t> freeBytes;
};

// Asked between entries and blocks; true stops the work.
using StopRequested = std::function<bool()>;
// Takes a line for the update log.
using LogLine = std::function<void(const std::string&)>;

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

// Checks the entry names as the ZIP file stores them, in its central directory and in each entry's
// own header: libarchive cuts a name at a zero byte and gives no name for one that is not UTF-8.
// Throws PackageError for such a name; a ZIP file whose directory cannot be found is left to the
// unpacking, which refuses it as damaged.
void CheckStoredEntryNames(const std::filesystem::path& package);

// Unpacks `package` into `staging` (created when missing) with its folder structure, overwriting
// files that are there. Throws PackageError when the package is refused, damaged or cannot be
// written (nothing in `staging` has changed then; the message names the entry and the cause).
// Returns false when stopped before the files were moved into place.
bool UnpackPackage(const std::filesystem::path& package, const std::filesystem::path& staging,
                   const UnpackLimits& limits = {}, const StopRequested& stop = {}, const LogLine& log = {});

// Removes everything inside the staging folder but the folders named in `keep` (real folders, not
// links): what earlier passes left, a scratch folder of a killed run among it. Links are removed,
// never followed. Nothing happens when it does not exist.
void CleanStagingFolder(const std::filesystem::path& staging, const std::vector<std::string>& keep);

// What the copy of `files/` never writes.
struct CopyGuard {
    // Never written, nor SQLite's files beside them ("-journal", "-wal", "-shm").
    std::vector<std::filesystem::path> protectedFiles;
    // Nothing is copied into it.
    std::filesystem::path stagingFolder;
    // File names that the launcher installs into the program folder from `rir/bin/`: not copied
    // there from `files/` (compared ignoring letter case).
    std::vector<std::string> launcherFiles;
};

// Copies the tree `from` with all its sub-folders over `to`, replacing files through a temporary
// copy beside each; links in `from` are left out. A file the guard forbids, a program file
// ("*.exe") and a file that cannot be copied are not copied: each gets a log line with its reason,
// and the copy goes on. Nothing happens when `from` does not exist. Returns false when stopped.
bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to, const CopyGuard& guard,
              const LogLine& log, const StopRequested& stop = {});

} // namespace update
