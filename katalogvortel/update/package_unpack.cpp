#include "update/package_unpack.h"

#include "ascii.h"
#include "base/message_texts.h"
#include "replace_file.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace update {

namespace {

constexpr size_t BlockSize = 64 * 1024;
constexpr std::uint64_t MB = 1 << 20;

std::string utf8(const QString& text) {
    return text.toStdString();
}

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// The cause of a failed write as the user reads it.
std::string reasonOf(int error) {
    if (error == ENOSPC)
        return utf8(texts::DiskFull());
    return std::generic_category().message(error);
}

std::string reasonOf(const std::error_code& ec) {
    if (ec == std::errc::no_space_on_device)
        return utf8(texts::DiskFull());
    return ec.message();
}

[[noreturn]] void notWritten(const std::string& entry, const std::string& reason) {
    throw PackageError(utf8(texts::EntryNotWritten(qtext(entry), qtext(reason))));
}

// Refuses the package; `why` in the build's language.
[[noreturn]] void refuse(const QString& why) {
    throw PackageError(utf8(texts::PackageRefused(why)));
}

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

std::string archiveError(archive* a) {
    const char* e = archive_error_string(a);
    return e ? e : utf8(texts::UnknownError());
}

[[noreturn]] void damaged(archive* a) {
    throw PackageError(utf8(texts::PackageDamaged(qtext(archiveError(a)))));
}

ArchivePtr openPackage(const fs::path& package) {
    ArchivePtr a(archive_read_new());
    if (!a)
        throw PackageError(utf8(texts::PackageOutOfMemory()));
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
        refuse(texts::EntryIsHardLink(qtext(name)));
    const auto type = archive_entry_filetype(entry);
    if (type == AE_IFLNK || archive_entry_symlink(entry) != nullptr)
        refuse(texts::EntryIsSymbolicLink(qtext(name)));
    if (type == AE_IFDIR)
        return EntryKind::Folder;
    if (type == AE_IFREG)
        return EntryKind::File;
    refuse(texts::EntryIsNoFileOrFolder(qtext(name)));
}

namespace {

[[noreturn]] void tooLarge(std::uint64_t bound) {
    refuse(texts::PackageTooLarge(bound));
}

// What the first reading found.
struct PackageSize {
    std::uint64_t total = 0; // declared bytes of every file
    std::uint64_t files = 0; // of them, the files of the files/ tree, which are copied once more
};

bool inFilesFolder(const std::string& relative) {
    const std::string prefix = std::string(FilesFolder) + "/";
    return relative.rfind(prefix, 0) == 0;
}

// The first reading: every entry checked and the declared sizes added up, before anything is
// written.
PackageSize checkPackage(const fs::path& package, std::uint64_t bound) {
    ArchivePtr a = openPackage(package);
    PackageSize size;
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
            const auto bytes = archive_entry_size(entry);
            if (bytes < 0 || std::uint64_t(bytes) > bound || size.total + std::uint64_t(bytes) > bound)
                tooLarge(bound);
            size.total += std::uint64_t(bytes);
            if (inFilesFolder(relative))
                size.files += std::uint64_t(bytes);
        }
        if (archive_read_data_skip(a.get()) < ARCHIVE_WARN)
            damaged(a.get());
    }
    for (const std::string& file : files)
        if (folders.count(file))
            refuse(texts::EntryIsFileAndFolder(qtext(file)));
    return size;
}

// Logs the unpacking of a large package: its step, then every 5 %.
class UnpackProgress {
public:
    UnpackProgress(const LogLine& log, std::uint64_t total, std::uint64_t from)
        : log_(total >= from && total > 0 ? log : LogLine{}), total_(total) {
        if (log_)
            log_(utf8(texts::UnpackingPackage(total_ / MB)));
    }
    void add(std::uint64_t bytes) {
        done_ += bytes;
        if (!log_)
            return;
        const int percent = int(std::min<std::uint64_t>(done_ * 100 / total_, 100));
        if (percent / 5 > shown_ / 5) {
            shown_ = percent - percent % 5;
            log_(utf8(texts::UnpackProgress(shown_, done_ / MB, total_ / MB)));
        }
    }

private:
    LogLine log_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    int shown_ = 0;
};

// The permission bits a file is written with: those stored with the entry, without setuid, setgid
// and sticky; its owner may always read and write it.
unsigned fileMode(archive_entry* entry) {
    const unsigned stored = unsigned(archive_entry_perm(entry)) & 0777u;
    return (stored ? stored : 0644u) | 0600u;
}

// Writes the data of the current entry; the real byte count is held to the bound and to the
// entry's declared size.
void writeEntryData(archive* a, archive_entry* entry, const std::string& relative, const fs::path& file,
                    std::uint64_t bound, std::uint64_t& total, UnpackProgress& progress) {
    filerep::ReplacementFile out(file, ".part-");
    if (!out.isOpen() || !out.setMode(fileMode(entry)))
        notWritten(relative, reasonOf(out.error()));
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
        if (sized && written > declared)
            throw PackageError(utf8(texts::EntryLargerThanDeclared(qtext(relative))));
        if (total > bound)
            tooLarge(bound);
        if (!out.write(buffer.data(), size_t(n)))
            notWritten(relative, reasonOf(out.error()));
        progress.add(std::uint64_t(n));
    }
    if (!out.replaceTarget(/*flushToDisk=*/false))
        notWritten(relative, reasonOf(out.error()));
}

// Makes the folders on the way to an entry.
void makeFolders(const std::string& relative, const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        notWritten(relative, reasonOf(ec));
}

// The second reading: every entry written below `into`.
bool extractAll(const fs::path& package, const fs::path& into, std::uint64_t bound, const StopRequested& stop,
                UnpackProgress& progress) {
    ArchivePtr a = openPackage(package);
    std::uint64_t total = 0;
    std::string relative;
    while (archive_entry* entry = nextEntry(a.get())) {
        if (stop && stop())
            return false;
        const EntryKind kind = CheckedEntry(entry, relative);
        const fs::path target = relative.empty() ? into : into / PathFromUtf8(relative);
        if (kind == EntryKind::Folder) {
            makeFolders(relative, target);
            continue;
        }
        if (relative.empty())
            refuse(texts::FileEntryWithoutName());
        makeFolders(relative, target.parent_path());
        writeEntryData(a.get(), entry, relative, target, bound, total, progress);
    }
    return true;
}

// Refuses to go through a link that is already on disk inside the staging folder: it could lead out.
void checkNoLinkOnTheWay(const fs::path& staging, const fs::path& relative) {
    fs::path at = staging;
    for (const fs::path& part : relative.parent_path()) {
        at /= part;
        if (fs::is_symlink(fs::symlink_status(at)))
            refuse(texts::PathIsLink(qtext(at.string())));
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
            refuse(texts::PathIsLink(qtext((staging / relative).string())));
    }
    for (const auto& [path, folder] : entries) {
        const fs::path relative = path.lexically_relative(unpacked);
        const fs::path target = staging / relative;
        std::error_code ec;
        if (folder)
            fs::create_directories(target, ec);
        else
            fs::rename(path, target, ec);
        if (ec)
            notWritten(relative.generic_string(), reasonOf(ec));
    }
}

// A fresh folder inside the staging folder for one unpacking; removed again on every way out.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& staging) {
        std::random_device rd;
        std::error_code ec;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = ".unpacking-" + std::to_string(rd());
            path_ = staging / name;
            if (fs::create_directory(path_, ec))
                return;
            if (ec)
                notWritten(name, reasonOf(ec));
        }
        path_.clear();
        notWritten(".unpacking-", reasonOf(EEXIST));
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty())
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
        refuse(texts::EntryIsAbsolute(qtext(shown)));
    std::string relative;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part == "..")
            refuse(texts::EntryLeavesStaging(qtext(shown)));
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
                   const StopRequested& stop, const LogLine& log) {
    std::error_code ec;
    fs::create_directories(staging, ec);
    if (ec)
        notWritten(staging.filename().string(), reasonOf(ec));
    CheckStoredEntryNames(package);
    const PackageSize size = checkPackage(package, limits.maxBytes);
    // The files are unpacked once, and the files/ tree is then copied once more beside its targets.
    const fs::space_info space = fs::space(staging, ec);
    const std::uint64_t free = limits.freeBytes ? *limits.freeBytes
                               : ec             ? std::numeric_limits<std::uint64_t>::max()
                                                : space.available;
    if (size.total + size.files > free)
        throw PackageError(
            utf8(texts::NotEnoughDiskSpace((size.total + size.files + MB - 1) / MB, free / MB)));
    if (stop && stop())
        return false;
    ScratchFolder scratch(staging);
    UnpackProgress progress(log, size.total, limits.progressFromBytes);
    if (!extractAll(package, scratch.path(), limits.maxBytes, stop, progress))
        return false;
    if (stop && stop())
        return false;
    moveIntoPlace(scratch.path(), staging);
    return true;
}

namespace {

// ---- the names as the ZIP file stores them ----

std::uint64_t littleEndian(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Bytes of the file from `offset`; fewer at its end.
std::string readAt(std::ifstream& in, std::uint64_t offset, std::uint64_t size) {
    std::string out;
    in.clear();
    in.seekg(std::streamoff(offset));
    if (!in)
        return out;
    out.resize(size_t(size));
    in.read(out.data(), std::streamsize(size));
    out.resize(size_t(in.gcount()));
    return out;
}

bool isUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        int more = 0;
        unsigned min = 0, code = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

// The name for a message: a zero byte, a control character and, when `utf8` is false or the byte
// is not part of valid UTF-8, any byte above 127 written as \xNN.
std::string shownName(std::string_view raw) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        const auto c = static_cast<unsigned char>(raw[i]);
        size_t length = c < 0x80             ? 1
                        : (c & 0xE0) == 0xC0 ? 2
                        : (c & 0xF0) == 0xE0 ? 3
                        : (c & 0xF8) == 0xF0 ? 4
                                             : 0;
        if (c >= 0x20 && c != 0x7F && length > 0 && isUtf8(raw.substr(i, length))) {
            out.append(raw.substr(i, length));
            i += length - 1;
            continue;
        }
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

void checkStoredName(std::string_view name, bool markedUtf8) {
    if (name.find('\0') != std::string_view::npos)
        throw PackageError(utf8(texts::EntryNameHasZeroByte(qtext(shownName(name)))));
    if (markedUtf8 && !isUtf8(name))
        throw PackageError(utf8(texts::EntryNameNotUtf8(qtext(shownName(name)))));
}

// The data of the field `id` of an extra block; empty when it has none.
std::optional<std::string_view> extraField(std::string_view extra, size_t id) {
    for (size_t at = 0; at + 4 <= extra.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(extra.data() + at);
        const size_t size = size_t(littleEndian(p + 2, 2));
        if (at + 4 + size > extra.size())
            break;
        if (size_t(littleEndian(p, 2)) == id)
            return extra.substr(at + 4, size);
        at += 4 + size;
    }
    return std::nullopt;
}

// The Info-ZIP Unicode path field (0x7075) of an extra block: a name libarchive takes instead.
void checkExtraNames(std::string_view extra) {
    if (const auto field = extraField(extra, 0x7075); field && field->size() >= 5)
        checkStoredName(field->substr(5), true);
}

// The offset of an entry's own header from its central directory record: the 32-bit field, or the
// ZIP64 field of its extra block when that one is full.
std::uint64_t localHeaderOffset(const unsigned char* record, std::string_view extra) {
    const std::uint64_t offset = littleEndian(record + 42, 4);
    const auto field = extraField(extra, 0x0001);
    if (offset != 0xFFFFFFFFu || !field)
        return offset;
    // The ZIP64 field holds only the values whose 32-bit field is full, in this order.
    size_t at = 0;
    if (littleEndian(record + 24, 4) == 0xFFFFFFFFu)
        at += 8;
    if (littleEndian(record + 20, 4) == 0xFFFFFFFFu)
        at += 8;
    return at + 8 <= field->size()
               ? littleEndian(reinterpret_cast<const unsigned char*>(field->data() + at), 8)
               : offset;
}

} // namespace

void CheckStoredEntryNames(const fs::path& package) {
    std::ifstream in(package, std::ios::binary);
    std::error_code ec;
    const std::uint64_t fileSize = fs::file_size(package, ec);
    if (!in || ec || fileSize < 22)
        return;
    // The end record: its signature searched from the end, past a comment of up to 64 KiB.
    const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, 22 + 0xFFFF + 20);
    const std::string tail = readAt(in, fileSize - tailSize, tailSize);
    const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
    size_t end = std::string::npos;
    for (size_t i = tail.size() - 22 + 1; i-- > 0;)
        if (littleEndian(t + i, 4) == 0x06054b50u) {
            end = i;
            break;
        }
    if (end == std::string::npos)
        return;
    const std::uint64_t endAt = fileSize - tailSize + end;
    std::uint64_t directorySize = littleEndian(t + end + 12, 4);
    std::uint64_t directoryAt = littleEndian(t + end + 16, 4);
    if (end >= 20 && littleEndian(t + end - 20, 4) == 0x07064b50u) {
        const std::string zip64 = readAt(in, littleEndian(t + end - 20 + 8, 8), 56);
        const auto* z = reinterpret_cast<const unsigned char*>(zip64.data());
        if (zip64.size() == 56 && littleEndian(z, 4) == 0x06064b50u) {
            directorySize = littleEndian(z + 40, 8);
            directoryAt = littleEndian(z + 48, 8);
        }
    }
    if (directorySize > endAt)
        return;
    // Data in front of the ZIP file (a self-extracting stub) shifts every offset.
    std::uint64_t shift = directoryAt + directorySize < endAt ? endAt - directorySize - directoryAt : 0;
    if (littleEndian(
            reinterpret_cast<const unsigned char*>(readAt(in, directoryAt + shift, 4).append(4, '\0').data()),
            4) != 0x02014b50u)
        shift = 0;
    const std::string directory = readAt(in, directoryAt + shift, directorySize);
    const auto* d = reinterpret_cast<const unsigned char*>(directory.data());
    for (size_t at = 0; at + 46 <= directory.size() && littleEndian(d + at, 4) == 0x02014b50u;) {
        const unsigned char* record = d + at;
        const bool utf8Flag = (littleEndian(record + 8, 2) & 0x800) != 0;
        const size_t nameSize = size_t(littleEndian(record + 28, 2));
        const size_t extraSize = size_t(littleEndian(record + 30, 2));
        const size_t commentSize = size_t(littleEndian(record + 32, 2));
        if (at + 46 + nameSize + extraSize > directory.size())
            break;
        const std::string_view name(directory.data() + at + 46, nameSize);
        const std::string_view extra(directory.data() + at + 46 + nameSize, extraSize);
        checkStoredName(name, utf8Flag);
        checkExtraNames(extra);

        // The entry's own header carries its name once more.
        const std::uint64_t local = localHeaderOffset(record, extra) + shift;
        const std::string head = readAt(in, local, 30);
        const auto* h = reinterpret_cast<const unsigned char*>(head.data());
        if (head.size() == 30 && littleEndian(h, 4) == 0x04034b50u) {
            const std::string localName = readAt(in, local + 30, littleEndian(h + 26, 2));
            checkStoredName(localName, (littleEndian(h + 6, 2) & 0x800) != 0);
            checkExtraNames(readAt(in, local + 30 + localName.size(), littleEndian(h + 28, 2)));
        }
        at += 46 + nameSize + extraSize + commentSize;
    }
}

void CleanStagingFolder(const fs::path& staging, const std::vector<std::string>& keep) {
    std::error_code ec;
    if (fs::symlink_status(staging, ec).type() != fs::file_type::directory)
        return;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code statusError;
        const bool folder = it->symlink_status(statusError).type() == fs::file_type::directory;
        bool kept = false;
        for (const std::string& k : keep)
            kept = kept || (folder && name == k);
        if (!kept)
            leftovers.push_back(it->path());
    }
    // remove_all removes a link itself and never what it leads to.
    for (const fs::path& path : leftovers)
        fs::remove_all(path, ec);
}

namespace {

// A file name as the platform may resolve it: letter case ignored, and on Windows trailing dots
// and blanks dropped and a stream name (":...") cut off. Applied everywhere, so that a package cannot
// reach a protected file on any platform.
std::string nameKey(std::string name) {
    const size_t colon = name.find(':');
    if (colon != std::string::npos)
        name.resize(colon);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return ascii::upper(name);
}

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// True when `target` (below `to`) lies inside the staging folder, by its spelling or through a
// link or another spelling of a folder on its way.
bool insideStaging(const fs::path& target, const fs::path& to, const CopyGuard& guard) {
    if (guard.stagingFolder.empty())
        return false;
    std::error_code ec;
    const fs::path staging = fs::weakly_canonical(guard.stagingFolder, ec);
    const fs::path where = ec ? fs::path() : fs::weakly_canonical(target, ec);
    const fs::path inside = where.lexically_relative(staging);
    if (!ec && !inside.empty() && *inside.begin() != "..")
        return true;
    for (fs::path at = target; at != to && at.has_relative_path(); at = at.parent_path())
        if (sameFolder(at, guard.stagingFolder))
            return true;
    return false;
}

// True when `path` is a protected database or one of SQLite's files beside it, by any spelling.
bool isDatabaseFile(const fs::path& path, const CopyGuard& guard) {
    const std::string key = nameKey(path.filename().string());
    for (const fs::path& file : guard.protectedFiles) {
        const std::string protectedKey = nameKey(file.filename().string());
        for (const char* suffix : {"", "-JOURNAL", "-WAL", "-SHM"})
            if (key == protectedKey + suffix && sameFolder(path.parent_path(), file.parent_path()))
                return true;
    }
    return false;
}

// True when `target` (below `to`) or a folder on its way is a protected database or one of its
// files: a folder of a journal's name would keep SQLite from writing the database.
bool touchesDatabase(const fs::path& target, const fs::path& to, const CopyGuard& guard) {
    for (fs::path at = target; at != to && at.has_relative_path(); at = at.parent_path())
        if (isDatabaseFile(at, guard))
            return true;
    return false;
}

// Why a file of files/ is not copied to `target` (below `to`); empty when it may be.
QString forbidden(const fs::path& target, const fs::path& to, const CopyGuard& guard) {
    const std::string key = nameKey(target.filename().string());
    const fs::path folder = target.parent_path();
    if (touchesDatabase(target, to, guard))
        return texts::NotCopiedDatabaseFile();
    for (const fs::path& file : guard.protectedFiles) {
        std::error_code ec;
        if (fs::equivalent(target, file, ec)) // another name of the same file (a hard link)
            return texts::NotCopiedDatabaseFile();
    }
    // A program by its name as it stands or as Windows resolves it ("x.exe." or "x:y.exe" on Linux).
    for (const std::string& name : {ascii::upper(target.filename().string()), key})
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".EXE") == 0)
            return texts::NotCopiedProgramFile();
    if (sameFolder(folder, to))
        for (const std::string& name : guard.launcherFiles)
            if (key == nameKey(name))
                return texts::NotCopiedProgramFile();
    if (insideStaging(target, to, guard))
        return texts::NotCopiedIntoStagingFolder();
    return {};
}

} // namespace

bool CopyTree(const fs::path& from, const fs::path& toFolder, const CopyGuard& guard, const LogLine& log,
              const StopRequested& stop) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(from, ec)))
        return true;
    fs::path to = toFolder.lexically_normal();
    if (to.filename().empty())
        to = to.parent_path(); // without its trailing separator
    auto skip = [&](const fs::path& relative, const QString& reason) {
        if (log)
            log(utf8(
                texts::FileNotCopied(qtext((fs::path(FilesFolder) / relative).generic_string()), reason)));
    };
    fs::recursive_directory_iterator it(from, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (stop && stop())
            return false;
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        const fs::path relative = it->path().lexically_relative(from);
        const fs::path target = to / relative;
        if (fs::is_directory(status)) {
            std::error_code made;
            if (!insideStaging(target, to, guard) && !touchesDatabase(target, to, guard))
                fs::create_directories(target, made);
            continue;
        }
        if (!fs::is_regular_file(status))
            continue; // links are left out
        if (const QString reason = forbidden(target, to, guard); !reason.isEmpty()) {
            skip(relative, reason);
            continue;
        }
        std::error_code made;
        fs::create_directories(target.parent_path(), made);
        if (made) {
            skip(relative, qtext(reasonOf(made)));
            continue;
        }
        filerep::CopyOptions options;
        options.suffix = ".kv-tmp-";
        if (const int error = filerep::copyOver(it->path(), target, options))
            skip(relative, qtext(reasonOf(error)));
    }
    return true;
}

} // namespace update
