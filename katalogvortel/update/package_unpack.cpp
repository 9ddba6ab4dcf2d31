#include "update/package_unpack.h"

#include "base/message_texts.h"

#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace update {

namespace {

constexpr size_t BlockSize = 64 * 1024;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Refuses the package; `why` in the build's language.
[[noreturn]] void refuse(const QString& why) {
    throw PackageError(texts::PackageRefused(why).toStdString());
}

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

std::string archiveError(archive* a) {
    const char* e = archive_error_string(a);
    return e ? e : texts::UnknownError().toStdString();
}

[[noreturn]] void damaged(archive* a) {
    throw PackageError(texts::PackageDamaged(text(archiveError(a))).toStdString());
}

ArchivePtr openPackage(const fs::path& package) {
    ArchivePtr a(archive_read_new());
    if (!a)
        throw PackageError(texts::PackageOutOfMemory().toStdString());
    // The central directory is the ZIP file's own list of entries: a file cut short has none.
    archive_read_support_format_zip_seekable(a.get());
#ifdef _WIN32
    const int rc = archive_read_open_filename_w(a.get(), package.c_str(), BlockSize);
#else
    const int rc = archive_read_open_filename(a.get(), package.c_str(), BlockSize);
#endif
    if (rc != ARCHIVE_OK)
        damaged(a.get());
    return a;
}

// The next entry; nullptr at the end. A warning (a name in an unexpected character set) is no
// failure.
archive_entry* nextEntry(archive* a) {
    archive_entry* entry = nullptr;
    const int rc = archive_read_next_header(a, &entry);
    if (rc == ARCHIVE_EOF)
        return nullptr;
    if (rc < ARCHIVE_WARN)
        damaged(a);
    return entry;
}

std::string entryName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    if (const char* raw = archive_entry_pathname(entry))
        return raw;
    return {};
}

} // namespace

EntryKind CheckedEntry(archive_entry* entry, std::string& relative) {
    const std::string name = entryName(entry);
    relative = CheckedEntryPath(name);
    if (archive_entry_hardlink(entry) != nullptr)
        refuse(texts::EntryIsHardLink(text(name)));
    const auto type = archive_entry_filetype(entry);
    if (type == AE_IFLNK || archive_entry_symlink(entry) != nullptr)
        refuse(texts::EntryIsSymbolicLink(text(name)));
    if (type == AE_IFDIR)
        return EntryKind::Folder;
    if (type == AE_IFREG)
        return EntryKind::File;
    refuse(texts::EntryIsNoFileOrFolder(text(name)));
}

namespace {

[[noreturn]] void tooLarge(std::uint64_t bound) {
    refuse(texts::PackageTooLarge(bound));
}

// The first reading: every entry checked and the declared sizes added up, before anything is
// written.
void checkPackage(const fs::path& package, std::uint64_t bound) {
    ArchivePtr a = openPackage(package);
    std::uint64_t total = 0;
    std::string relative;
    // A name that is a file in one entry and a folder in another (an entry of that name, or a folder
    // on the way to another entry) could not be unpacked: refused here like any other bad entry.
    std::set<std::string> files, folders;
    while (archive_entry* entry = nextEntry(a.get())) {
        const EntryKind kind = CheckedEntry(entry, relative);
        if (!relative.empty()) {
            (kind == EntryKind::File ? files : folders).insert(relative);
            for (size_t slash = relative.find('/'); slash != std::string::npos;
                 slash = relative.find('/', slash + 1))
                folders.insert(relative.substr(0, slash));
        }
        if (kind == EntryKind::File && archive_entry_size_is_set(entry)) {
            const auto size = archive_entry_size(entry);
            if (size < 0 || std::uint64_t(size) > bound || total + std::uint64_t(size) > bound)
                tooLarge(bound);
            total += std::uint64_t(size);
        }
        if (archive_read_data_skip(a.get()) < ARCHIVE_WARN)
            damaged(a.get());
    }
    for (const std::string& file : files)
        if (folders.count(file))
            refuse(texts::EntryIsFileAndFolder(text(file)));
}

// Writes the data of the current entry; the real byte count is held to the bound too, whatever the
// entry declared.
void writeEntryData(archive* a, archive_entry* entry, const fs::path& file, std::uint64_t bound,
                    std::uint64_t& total) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw fs::filesystem_error("cannot write the file", file, std::make_error_code(std::errc::io_error));
    const bool sized = archive_entry_size_is_set(entry);
    const std::uint64_t declared = sized ? std::uint64_t(archive_entry_size(entry)) : 0;
    std::uint64_t written = 0;
    std::vector<char> buffer(BlockSize);
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0)
            damaged(a);
        written += std::uint64_t(n);
        total += std::uint64_t(n);
        if (total > bound || (sized && written > declared))
            tooLarge(bound);
        out.write(buffer.data(), n);
        if (!out)
            throw fs::filesystem_error("cannot write the file", file,
                                       std::make_error_code(std::errc::io_error));
    }
}

// The second reading: every entry written below `into`.
bool extractAll(const fs::path& package, const fs::path& into, std::uint64_t bound,
                const StopRequested& stop) {
    ArchivePtr a = openPackage(package);
    std::uint64_t total = 0;
    std::string relative;
    while (archive_entry* entry = nextEntry(a.get())) {
        if (stop && stop())
            return false;
        const EntryKind kind = CheckedEntry(entry, relative);
        const fs::path target = relative.empty() ? into : into / PathFromUtf8(relative);
        if (kind == EntryKind::Folder) {
            fs::create_directories(target);
            continue;
        }
        if (relative.empty())
            refuse(texts::FileEntryWithoutName());
        fs::create_directories(target.parent_path());
        writeEntryData(a.get(), entry, target, bound, total);
    }
    return true;
}

// Refuses to go through a link that is already on disk inside the staging folder: it could lead out.
void checkNoLinkOnTheWay(const fs::path& staging, const fs::path& relative) {
    fs::path at = staging;
    for (const fs::path& part : relative.parent_path()) {
        at /= part;
        if (fs::is_symlink(fs::symlink_status(at)))
            refuse(texts::PathIsLink(text(at.string())));
    }
}

// Moves the unpacked tree into the staging folder, replacing files of the same names.
void moveIntoPlace(const fs::path& unpacked, const fs::path& staging) {
    // Listed first: the files leave the tree that is walked.
    std::vector<std::pair<fs::path, bool>> entries;
    for (auto it = fs::recursive_directory_iterator(unpacked); it != fs::recursive_directory_iterator(); ++it)
        entries.emplace_back(it->path(), it->is_directory());
    // Every way checked before the first file moves.
    for (const auto& [path, folder] : entries) {
        const fs::path relative = path.lexically_relative(unpacked);
        checkNoLinkOnTheWay(staging, relative);
        if (folder && fs::is_symlink(fs::symlink_status(staging / relative)))
            refuse(texts::PathIsLink(text((staging / relative).string())));
    }
    for (const auto& [path, folder] : entries) {
        const fs::path target = staging / path.lexically_relative(unpacked);
        if (folder)
            fs::create_directories(target);
        else
            fs::rename(path, target);
    }
}

// A fresh folder inside the staging folder for one unpacking; removed again on every way out.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& staging) {
        std::random_device rd;
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = staging / (".unpacking-" + std::to_string(rd()));
            if (fs::create_directory(path_))
                return;
        }
        throw fs::filesystem_error("cannot make a folder for unpacking", staging,
                                   std::make_error_code(std::errc::file_exists));
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

fs::path PathFromUtf8(std::string_view text) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string CheckedEntryPath(std::string_view entryName) {
    const std::string shown(entryName);
    if (entryName.empty())
        refuse(texts::EntryWithoutName());
    std::string name(entryName);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (name.front() == '/' || drive)
        refuse(texts::EntryIsAbsolute(text(shown)));
    std::string relative;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part == "..")
            refuse(texts::EntryLeavesStaging(text(shown)));
        if (!part.empty() && part != ".") {
            if (!relative.empty())
                relative += '/';
            relative += part;
        }
        start = end + 1;
    }
    return relative;
}

bool UnpackPackage(const fs::path& package, const fs::path& staging, const UnpackLimits& limits,
                   const StopRequested& stop) {
    fs::create_directories(staging);
    std::uint64_t bound = limits.maxBytes;
    const std::uint64_t free = fs::space(staging).available;
    if (free < bound)
        bound = free;

    checkPackage(package, bound);
    if (stop && stop())
        return false;
    ScratchFolder scratch(staging);
    if (!extractAll(package, scratch.path(), bound, stop))
        return false;
    if (stop && stop())
        return false;
    moveIntoPlace(scratch.path(), staging);
    return true;
}

bool CopyTree(const fs::path& from, const fs::path& to, const StopRequested& stop) {
    if (!fs::is_directory(from))
        return true;
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        if (stop && stop())
            return false;
        const fs::file_status status = it->symlink_status();
        const fs::path target = to / it->path().lexically_relative(from);
        if (fs::is_directory(status))
            fs::create_directories(target);
        else if (fs::is_regular_file(status))
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
    }
    return true;
}

} // namespace update
