#include "launcher.h"

#include "progfolder.h"
#include "program_start.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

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

std::FILE* openFile(const std::string& fileName, bool forWriting) {
#ifdef _WIN32
    return _wfopen(fs::path(fileName).c_str(), forWriting ? L"wb" : L"rb");
#else
    return std::fopen(fileName.c_str(), forWriting ? "wb" : "rb");
#endif
}

[[noreturn]] void throwFileError(const char* what, const std::string& fileName, int err) {
    throw LauncherError(std::string("Cannot ") + what + " \"" + fileName +
                        "\": " + std::generic_category().message(err));
}

[[noreturn]] void throwNotText(const std::string& fileName, const std::string& why) {
    throw LauncherError("The version file \"" + fileName + "\" is not a text file: " + why + ".");
}

// Replaces `target` by a copy of `source`. The copy is written beside the target under a
// temporary name and then renamed over it, so a program that is running (this launcher among
// them) can be replaced and no half-written program file is ever left under the real name.
void copyOver(const fs::path& source, const fs::path& target) {
    fs::path temporary = target;
    temporary += ".vostart-tmp";
    std::error_code ec;
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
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
    std::FILE* file = openFile(fileName, true);
    if (!file)
        throwFileError("write", fileName, errno);
    const std::string line = version + "\r\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    int err = written ? 0 : errno;
    if (std::fclose(file) != 0 && err == 0)
        err = errno;
    if (!written || err != 0)
        throwFileError("write", fileName, err ? err : EIO);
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
