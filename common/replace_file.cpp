/*
 * Writes replacement files beside their targets and reads source files through plain descriptors,
 * using Windows and POSIX wrappers in an unnamed namespace so the classes below are written once
 * for both. ReplacementFile creates a uniquely named file exclusively, takes data and permission
 * bits, then flushes, closes and renames it over the target, and its destructor deletes it until
 * that rename succeeds. InputFile opens without blocking; its kind() must run before mode()
 * because kind() fills in the permission bits. copyOver chains these steps: open the source, check
 * that it is a regular file, create the copy, set its mode, copy in 64 KiB chunks, and replace the
 * target.
 */
#include "replace_file.h"

#include <cerrno>
#include <random>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace filerep {

namespace {

#ifdef _WIN32
using FileStat = struct _stat64;
int openForReading(const fs::path& file, bool /*followLinks*/) {
    return _wopen(file.c_str(), _O_RDONLY | _O_BINARY);
}
int createExclusive(const fs::path& file) {
    return _wopen(file.c_str(), _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
}
int statOf(int fd, FileStat& st) {
    return _fstat64(fd, &st);
}
FileKind kindOf(const FileStat& st) {
    const auto type = st.st_mode & _S_IFMT;
    return type == _S_IFREG ? FileKind::Regular : type == _S_IFDIR ? FileKind::Folder : FileKind::Other;
}
unsigned permissionBits(const FileStat& /*st*/) {
    return 0;
}
long long readSome(int fd, char* buf, std::size_t size) {
    return _read(fd, buf, static_cast<unsigned>(size));
}
long long writeSome(int fd, const char* buf, std::size_t size) {
    return _write(fd, buf, static_cast<unsigned>(size));
}
int flushFile(int fd) {
    return _commit(fd);
}
int changeMode(int /*fd*/, unsigned /*mode*/) {
    return 0;
}
void closeFile(int fd) {
    _close(fd);
}
#else
using FileStat = struct stat;
int openForReading(const fs::path& file, bool followLinks) {
    // Never blocks on a pipe; the kind of file is checked once it is open.
    return ::open(file.c_str(),
                  O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
}
int createExclusive(const fs::path& file) {
    // O_EXCL with O_CREAT fails on any existing name, a link included: nothing is written through it.
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
int statOf(int fd, FileStat& st) {
    return ::fstat(fd, &st);
}
FileKind kindOf(const FileStat& st) {
    return S_ISREG(st.st_mode) ? FileKind::Regular : S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::Other;
}
unsigned permissionBits(const FileStat& st) {
    return unsigned(st.st_mode) & 0777u;
}
long long readSome(int fd, char* buf, std::size_t size) {
    ssize_t n;
    do
        n = ::read(fd, buf, size);
    while (n < 0 && errno == EINTR);
    return n;
}
long long writeSome(int fd, const char* buf, std::size_t size) {
    ssize_t n;
    do
        n = ::write(fd, buf, size);
    while (n < 0 && errno == EINTR);
    return n;
}
int flushFile(int fd) {
    return ::fsync(fd);
}
int changeMode(int fd, unsigned mode) {
    return ::fchmod(fd, mode_t(mode & 0777u));
}
void closeFile(int fd) {
    ::close(fd);
}
#endif

int lastError() {
    // errno is cleared before each call that sets it, so 0 here means the call gave no reason, and
    // EIO is used so that a failure is never reported as 0.
    return errno ? errno : EIO;
}

} // namespace

// ---- ReplacementFile ----

ReplacementFile::ReplacementFile(const fs::path& target, const std::string& suffix) : target_(target) {
    std::random_device random;
    std::uniform_int_distribution<int> digit(0, 35);
    // Each attempt appends 12 random characters from 0-9 and a-z; only a name clash (EEXIST) tries
    // again, up to 100 times, and any other error ends the search.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = suffix;
        for (int i = 0; i < 12; ++i) {
            const int d = digit(random);
            name += static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        }
        fs::path candidate = target_;
        candidate += name;
        errno = 0;
        const int fd = createExclusive(candidate);
        if (fd >= 0) {
            path_ = candidate;
            fd_ = fd;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    // error_ becomes EEXIST when every attempt clashed.
    error_ = errno ? errno : EEXIST;
}

ReplacementFile::~ReplacementFile() {
    if (fd_ >= 0)
        closeFile(fd_);
    if (!path_.empty()) {
        std::error_code ignored;
        // path_ is cleared after a successful rename, so only an unused or failed temporary file
        // is removed here.
        fs::remove(path_, ignored);
    }
}

bool ReplacementFile::write(const char* data, std::size_t size) {
    if (fd_ < 0)
        return false;
    while (size > 0) {
        errno = 0;
        const long long n = writeSome(fd_, data, size);
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped; a
        // write of 0 bytes is reported as a full disk.
        if (n <= 0) {
            error_ = n == 0 ? ENOSPC : lastError();
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReplacementFile::setMode(unsigned mode) {
    if (fd_ < 0)
        return false;
    if (changeMode(fd_, mode) != 0) {
        error_ = lastError();
        return false;
    }
    return true;
}

bool ReplacementFile::replaceTarget(bool flushToDisk) {
    if (fd_ < 0)
        return false;
    // fd_ becomes -1 before anything can fail, so the destructor never closes it twice and later
    // calls return false.
    const int fd = std::exchange(fd_, -1);
    errno = 0;
    const bool flushed = !flushToDisk || flushFile(fd) == 0;
    if (!flushed)
        error_ = lastError();
    closeFile(fd);
    // After a failed flush, path_ is kept, so the destructor removes the temporary file and the
    // target stays untouched.
    if (!flushed)
        return false;
    std::error_code ec;
    fs::rename(path_, target_, ec); // replaces a link of that name, never its target
    if (ec) {
        error_ = ec.value();
        return false;
    }
    path_.clear();
    return true;
}

// ---- InputFile ----

InputFile::InputFile(const fs::path& file, bool followLinks) {
    errno = 0;
    fd_ = openForReading(file, followLinks);
    if (fd_ < 0)
        error_ = lastError();
}

InputFile::~InputFile() {
    if (fd_ >= 0)
        closeFile(fd_);
}

bool InputFile::kind(FileKind& out) {
    FileStat st{};
    errno = 0;
    if (fd_ < 0 || statOf(fd_, st) != 0) {
        if (fd_ >= 0)
            error_ = lastError();
        return false;
    }
    out = kindOf(st);
    mode_ = permissionBits(st);
    return true;
}

long long InputFile::read(char* buffer, std::size_t size) {
    errno = 0;
    const long long n = readSome(fd_, buffer, size);
    if (n < 0)
        error_ = lastError();
    return n;
}

// ---- copies ----

unsigned executableMode(unsigned mode) {
    // Masking drops setuid, setgid and sticky before anything else is decided.
    mode &= 0777u;
    if (mode & 0111u)
        return mode; // runnable as it was meant to be
    // For example, 0644 gains 0111 and becomes 0755, and 0600 becomes 0700, while a mode such as
    // 0754 is returned above unchanged.
    return mode | ((mode & 0444u) >> 2) | 0100u;
}

ErrorNumber copyOver(const fs::path& source, const fs::path& target, const CopyOptions& options) {
    InputFile in(source, /*followLinks=*/false);
    FileKind kind = FileKind::Other;
    // kind() is called before mode() is used below because it is what reads the permission bits.
    if (!in.isOpen() || !in.kind(kind))
        return in.error();
    // A folder, device or pipe is refused before any temporary file exists.
    if (kind != FileKind::Regular)
        return EINVAL;
    ReplacementFile copy(target, options.suffix);
    const unsigned mode = options.executable ? executableMode(in.mode()) : in.mode();
    if (!copy.isOpen() || !copy.setMode(mode))
        return copy.error();
    char buffer[64 * 1024];
    for (;;) {
        const long long n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return in.error();
        if (n == 0)
            break;
        if (!copy.write(buffer, static_cast<std::size_t>(n)))
            return copy.error();
    }
    // Any early return drops the ReplacementFile, which removes the temporary file and leaves the
    // target as it was.
    return copy.replaceTarget(options.flushToDisk) ? 0 : copy.error();
}

} // namespace filerep
