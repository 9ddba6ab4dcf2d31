/*
 * Decides whether a staged update is pending by reading the first line of the staged and installed
 * version files and comparing them byte by byte. If the staged text is not greater, it starts the
 * catalogue program and stops. Otherwise it copies the regular files from rir/bin over the program
 * folder, records the staged version, deletes the staged files it took, and then starts the
 * carry-over program if one exists. Each failure is raised as LauncherError and caught in
 * runLauncher, which shows its text and returns 1, so no step runs after a failed one.
 */
#include "launcher.h"

#include "ascii.h"
#include "progfolder.h"
#include "program_start.h"
#include "replace_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace vostart {

namespace {

// The copies of the launcher go to "<target>.vostart-tmp-<random>" before they replace the target.
constexpr const char* TemporarySuffix = ".vostart-tmp-";

// The text in the build's language.
std::string pick(const char* english, const char* polish) {
    // Only a KV_JEZYK of 0 selects the Polish text; any other value selects English.
    return KV_JEZYK == 0 ? polish : english;
}

std::string systemReason(int err) {
    // ENOSPC gets its own wording in the build's language; every other error number uses the
    // standard library's generic message.
    if (err == ENOSPC)
        return pick("disk full", "brak miejsca na dysku");
    return std::generic_category().message(err);
}

[[noreturn]] void throwFileError(const char* what, const std::string& fileName, int err) {
    throw LauncherError(std::string("Cannot ") + what + " \"" + fileName + "\": " + systemReason(err));
}

[[noreturn]] void throwNotText(const std::string& fileName, const std::string& why) {
    throw LauncherError("The version file \"" + fileName + "\" is not a text file: " + why + ".");
}

// A program file: every file whose name ends with ".exe", in any letter case.
bool isProgramFile(const fs::path& file) {
    const std::string name = file.filename().string();
    // The size check keeps the substr in range; a name of exactly four bytes such as ".EXE" also
    // counts.
    return name.size() >= 4 &&
           ascii::equalsIgnoringCase(std::string_view(name).substr(name.size() - 4), ".exe");
}

} // namespace

std::string readVersionText(const std::string& fileName) {
    filerep::InputFile file(fs::path(fileName), /*followLinks=*/true);
    if (!file.isOpen()) {
        if (file.error() == ENOENT) // a dangling link included
            return MissingVersion;
        throwFileError("read", fileName, file.error());
    }
    filerep::FileKind kind = filerep::FileKind::Other;
    if (!file.kind(kind))
        throwFileError("read", fileName, file.error());
    if (kind == filerep::FileKind::Folder)
        throwNotText(fileName, "it is a folder");
    if (kind != filerep::FileKind::Regular)
        throwNotText(fileName, "it is a device, pipe or socket");

    // At most MaxVersionLineBytes and one more byte are read: enough to know whether the first
    // line ends in time.
    std::string line;
    bool lineEnded = false;
    char buf[4096];
    while (!lineEnded && line.size() <= MaxVersionLineBytes) {
        // The size asked for never lets the line pass MaxVersionLineBytes + 1: with 65530 bytes
        // already kept, want = 65536 + 1 - 65530 = 7.
        const std::size_t want = std::min(sizeof buf, MaxVersionLineBytes + 1 - line.size());
        const long long n = file.read(buf, want);
        if (n < 0)
            throwFileError("read", fileName, file.error());
        // The end of the file ends the line without a terminator, so an empty file yields "".
        if (n == 0)
            break;
        const char* begin = buf;
        const char* end = buf + n;
        const char* lineEnd = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
        line.append(begin, lineEnd);
        // Bytes after the first CR or LF in the buffer are dropped, and finding one stops the
        // loop.
        lineEnded = lineEnd != end;
    }
    // The loop only stops with 65537 bytes kept when no line break came first.
    if (line.size() > MaxVersionLineBytes)
        throwNotText(fileName, "its first line is longer than 64 KiB");
    // Only the kept first line is checked; bytes after the line break are never read.
    if (line.find('\0') != std::string::npos)
        throwNotText(fileName, "it holds binary data");
    return line;
}

// The unsigned casts make bytes above 127 sort after ASCII. For example, "1.9" against "1.10"
// differs at index 2, where '9' (57) is greater than '1' (49), so "1.9" compares greater; "1.0"
// sorts before "1.0.1".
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

std::vector<fs::path> copyStagedPrograms(const std::string& programFolder) {
    const fs::path folder(programFolder);
    std::vector<fs::path> installed;
    std::error_code ec;
    fs::directory_iterator it(folder / "rir" / "bin", ec);
    // A failed open or step sets ec and ends the loop without an error, returning what was
    // installed so far.
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        // A status error yields the type none, so that entry is skipped like a link or folder.
        if (it->symlink_status(statusError).type() != fs::file_type::regular)
            continue;
        const fs::path target = folder / it->path().filename();
        filerep::CopyOptions options;
        options.suffix = TemporarySuffix;
        options.executable = isProgramFile(target);
        options.flushToDisk = true;
        int error = filerep::copyOver(it->path(), target, options);
#ifndef _WIN32
        // On non-Windows systems, a program copy left without the owner execute bit counts as a
        // failure with EACCES.
        if (!error && options.executable &&
            (fs::symlink_status(target, statusError).permissions() & fs::perms::owner_exec) ==
                fs::perms::none)
            error = EACCES;
#endif
        if (error)
            throw LauncherError(pick("The program update could not be installed: \"",
                                     "Nie można zainstalować aktualizacji programu: \"") +
                                target.filename().string() + "\": " + systemReason(error) +
                                pick(". It will be tried again at the next start.",
                                     ". Nastąpi ponowna próba przy następnym uruchomieniu."));
        // The staged path is kept, not the target, so that the caller can remove it once the
        // version is recorded.
        installed.push_back(it->path());
    }
    return installed;
}

void writeVersionFile(const std::string& fileName, const std::string& version) {
    filerep::ReplacementFile file(fs::path(fileName), TemporarySuffix);
    if (!file.isOpen())
        throwFileError("write", fileName, file.error());
    // The CR LF ending is harmless, since readVersionText stops at the first CR.
    const std::string line = version + "\r\n";
    if (!file.write(line.data(), line.size()) || !file.replaceTarget(/*flushToDisk=*/true))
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

        // An equal or older staged text, including both files missing (both "1.0"), leaves every
        // file untouched.
        if (compareVersionTexts(staged, installed) <= 0) {
            start(programFolder + progfolder::CatalogueExe);
            return 0;
        }

        // The version is recorded only once every program is in place and can run; the staged files
        // it took are then no longer needed.
        const std::vector<fs::path> taken = copyStagedPrograms(programFolder);
        // This line is reached only after every copy succeeded. If copying threw, ver.dat keeps
        // its old text, so the next start compares greater again and retries.
        installed = staged;
        writeVersionFile(programFolder + InstalledVersionFile, installed);
        for (const fs::path& file : taken) {
            std::error_code ignored;
            // Removal errors are ignored; the version is already recorded, so a leftover staged
            // file does not trigger another install.
            fs::remove(file, ignored);
        }

        const std::string carryOver = programFolder + progfolder::CarryOverExe;
        std::error_code ec;
        // A missing carry-over program is not an error; the launcher then ends with 0 without
        // starting anything.
        if (fs::is_regular_file(fs::path(carryOver), ec))
            start(carryOver);
        return 0;
    } catch (const std::exception& e) {
        showError(ErrorTitle, e.what());
        return 1;
    }
}

} // namespace vostart
