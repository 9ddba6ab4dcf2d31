#include "launcher.h"

#include "progfolder.h"
#include "program_start.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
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

namespace vostart {

namespace {

// ---- plain file access: descriptors, no following of links where it matters ----

#ifdef _WIN32
using FileStat = struct _stat64;
int openForReading(const std::string& fileName, bool /*followLinks*/) {
    return _wopen(fs::path(fileName).c_str(), _O_RDONLY | _O_BINARY);
}
int createExclusive(const std::string& fileName) {
    return _wopen(fs::path(fileName).c_str(), _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL,
                  _S_IREAD | _S_IWRITE);
}
int statOf(int fd, FileStat& st) {
    return _fstat64(fd, &st);
}
bool isFolder(const FileStat& st) {
    return (st.st_mode & _S_IFMT) == _S_IFDIR;
}
bool isRegular(const FileStat& st) {
    return (st.st_mode & _S_IFMT) == _S_IFREG;
}
long long readSome(int fd, char* buf, std::size_t size) {
    return _read(fd, buf, static_cast<unsigned>(size));
}
long long writeSome(int fd, const char* buf, std::size_t size) {
    return _write(fd, buf, static_cast<unsigned>(size));
}
int flushToDisk(int fd) {
    return _commit(fd);
}
int takeMode(int /*fd*/, const FileStat& /*source*/) {
    return 0;
}
void closeFile(int fd) {
    _close(fd);
}
#else
using FileStat = struct stat;
int openForReading(const std::string& fileName, bool followLinks) {
    // Never blocks on a pipe; the kind of file is checked once it is open.
    return ::open(fileName.c_str(),
                  O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
}
int createExclusive(const std::string& fileName) {
    // O_EXCL with O_CREAT fails on any existing name, a link included: nothing is written through it.
    return ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
int statOf(int fd, FileStat& st) {
    return ::fstat(fd, &st);
}
bool isFolder(const FileStat& st) {
    return S_ISDIR(st.st_mode);
}
bool isRegular(const FileStat& st) {
    return S_ISREG(st.st_mode);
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
int flushToDisk(int fd) {
    return ::fsync(fd);
}
// The copy of a program keeps the permission bits of its source (executable stays executable).
int takeMode(int fd, const FileStat& source) {
    return ::fchmod(fd, source.st_mode & 0777);
}
void closeFile(int fd) {
    ::close(fd);
}
#endif

// Closes a descriptor when it goes.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0)
            closeFile(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void throwFileError(const char* what, const std::string& fileName, int err) {
    throw LauncherError(std::string("Cannot ") + what + " \"" + fileName +
                        "\": " + std::generic_category().message(err));
}

[[noreturn]] void throwNotText(const std::string& fileName, const std::string& why) {
    throw LauncherError("The version file \"" + fileName + "\" is not a text file: " + why + ".");
}

// Writes all of `data`; false with errno set when the file takes no more.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const long long n = writeSome(fd, data, size);
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside `target`, to be renamed over it once complete: the replacement of `target`
// never writes through a link or into a file that someone else placed there, and is never seen
// half written under the target's name. Its name is fresh for each file
// ("<target>.vostart-tmp-<random>"), and it is created exclusively; it is removed unless it has
// replaced the target.
class Replacement {
public:
    explicit Replacement(const fs::path& target) : target_(target) {
        std::random_device random;
        std::uniform_int_distribution<int> digit(0, 35);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string suffix = ".vostart-tmp-";
            for (int i = 0; i < 12; ++i) {
                const int d = digit(random);
                suffix += static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
            }
            fs::path candidate = target_;
            candidate += suffix;
            const int fd = createExclusive(candidate.string());
            if (fd >= 0) {
                path_ = candidate;
                fd_ = fd;
                return;
            }
            if (errno != EEXIST)
                break;
        }
        error_ = errno ? errno : EEXIST;
    }
    ~Replacement() {
        if (fd_ >= 0)
            closeFile(fd_);
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The descriptor to write to; -1 when no temporary file could be made (error() says why).
    int fd() const { return fd_; }
    int error() const { return error_; }

    // Flushes and closes the file and renames it over the target. False, with error() set, when
    // any of that fails; the target is then left as it was.
    bool replaceTarget() {
        if (fd_ < 0)
            return false;
        const int fd = std::exchange(fd_, -1);
        const bool flushed = flushToDisk(fd) == 0;
        error_ = flushed ? 0 : errno;
        closeFile(fd);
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
    // Records the errno of a failed write.
    void failed() { error_ = errno ? errno : EIO; }

private:
    fs::path target_;
    fs::path path_;
    int fd_ = -1;
    int error_ = 0;
};

// Replaces `target` by a copy of `source`, a regular file. The copy is written under a fresh
// temporary name and then renamed over the target, so a program that is running (this launcher
// among them) can be replaced, no half-written program file is ever left under the real name, and
// a link planted under the target's name or under a temporary name leads nowhere.
void copyOver(const fs::path& source, const fs::path& target) {
    OpenFile in(openForReading(source.string(), /*followLinks=*/false));
    FileStat st{};
    if (in.fd() < 0 || statOf(in.fd(), st) != 0 || !isRegular(st))
        return;
    Replacement copy(target);
    if (copy.fd() < 0 || takeMode(copy.fd(), st) != 0)
        return;
    char buf[64 * 1024];
    for (;;) {
        const long long n = readSome(in.fd(), buf, sizeof buf);
        if (n < 0)
            return;
        if (n == 0)
            break;
        if (!writeAll(copy.fd(), buf, static_cast<std::size_t>(n)))
            return;
    }
    copy.replaceTarget();
}

} // namespace

std::string readVersionText(const std::string& fileName) {
    OpenFile file(openForReading(fileName, /*followLinks=*/true));
    if (file.fd() < 0) {
        if (errno == ENOENT) // a dangling link included
            return MissingVersion;
        throwFileError("read", fileName, errno);
    }
    FileStat st{};
    if (statOf(file.fd(), st) != 0)
        throwFileError("read", fileName, errno);
    if (isFolder(st))
        throwNotText(fileName, "it is a folder");
    if (!isRegular(st))
        throwNotText(fileName, "it is a device, pipe or socket");

    // At most MaxVersionLineBytes and one more byte are read: enough to know whether the first
    // line ends in time.
    std::string line;
    bool lineEnded = false;
    char buf[4096];
    while (!lineEnded && line.size() <= MaxVersionLineBytes) {
        const std::size_t want = std::min(sizeof buf, MaxVersionLineBytes + 1 - line.size());
        const long long n = readSome(file.fd(), buf, want);
        if (n < 0)
            throwFileError("read", fileName, errno);
        if (n == 0)
            break;
        const char* begin = buf;
        const char* end = buf + n;
        const char* lineEnd = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
        line.append(begin, lineEnd);
        lineEnded = lineEnd != end;
    }
    if (line.size() > MaxVersionLineBytes)
        throwNotText(fileName, "its first line is longer than 64 KiB");
    if (line.find('\0') != std::string::npos)
        throwNotText(fileName, "it holds binary data");
    return line;
}

int compareVersionTexts(std::string_view a, std::string_view b) {
    const auto n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void copyStagedPrograms(const std::string& programFolder) {
    const fs::path folder(programFolder);
    std::error_code ec;
    fs::directory_iterator it(folder / "rir" / "bin", ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        if (it->symlink_status(statusError).type() != fs::file_type::regular)
            continue;
        copyOver(it->path(), folder / it->path().filename());
    }
}

void writeVersionFile(const std::string& fileName, const std::string& version) {
    Replacement file{fs::path(fileName)};
    if (file.fd() < 0)
        throwFileError("write", fileName, file.error());
    const std::string line = version + "\r\n";
    if (!writeAll(file.fd(), line.data(), line.size())) {
        file.failed();
        throwFileError("write", fileName, file.error());
    }
    if (!file.replaceTarget())
        throwFileError("write", fileName, file.error());
}

void startProgram(const std::string& commandLine) {
    if (const int error = startProgramDetached(commandLine))
        throw LauncherError(programStartFailure(commandLine, error));
}

int runLauncher(const std::string& programFolder, const ErrorBox& showError, const ProgramStarter& start) {
    try {
        const std::string staged = readVersionText(programFolder + StagedVersionFile);
        std::string installed = readVersionText(programFolder + InstalledVersionFile);

        if (compareVersionTexts(staged, installed) <= 0) {
            start(programFolder + progfolder::CatalogueExe);
            return 0;
        }

        copyStagedPrograms(programFolder);
        installed = staged;
        writeVersionFile(programFolder + InstalledVersionFile, installed);

        const std::string carryOver = programFolder + progfolder::CarryOverExe;
        std::error_code ec;
        if (fs::is_regular_file(fs::path(carryOver), ec))
            start(carryOver);
        return 0;
    } catch (const std::exception& e) {
        showError(ErrorTitle, e.what());
        return 1;
    }
}

} // namespace vostart
