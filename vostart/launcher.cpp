#include "launcher.h"

#include "progfolder.h"
#include "program_start.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace vostart {

namespace {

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
    std::error_code ec;
    if (fs::status(fs::path(fileName), ec).type() == fs::file_type::not_found)
        return MissingVersion;

    std::FILE* file = openFile(fileName, false);
    if (!file)
        throwFileError("read", fileName, errno);
    std::string text;
    int c;
    errno = 0;
    while ((c = std::getc(file)) != EOF && c != '\r' && c != '\n')
        text.push_back(static_cast<char>(c));
    const bool failed = std::ferror(file) != 0;
    const int err = errno;
    std::fclose(file);
    if (failed)
        throwFileError("read", fileName, err ? err : EIO);
    return text;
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
