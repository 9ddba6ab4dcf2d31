#pragma once
// The launcher's work: decide from the version files whether a staged program update is pending,
// apply it (copy `rir/bin/` over the program folder, record the version, start the carry-over
// program) or start the catalogue. Free of Qt: the error box is handed in by the caller.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vostart {

inline constexpr const char* AppTitle = "VoStart";
inline constexpr const char* ErrorTitle = "Error";
inline constexpr const char* StagedVersionFile = "sakt.dat";
inline constexpr const char* InstalledVersionFile = "ver.dat";
// Version text of a version file that does not exist.
inline constexpr const char* MissingVersion = "1.0";
// Longest first line that a version file may have.
inline constexpr std::size_t MaxVersionLineBytes = 64 * 1024;

// A step that failed; the message is what the user reads in the error box.
class LauncherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first line of a version file as stored: every byte up to the first CR or LF, blanks kept.
// "" for an empty file, MissingVersion when the file does not exist (a link to nothing included).
// Reads at most MaxVersionLineBytes of it. Throws LauncherError when the file exists but cannot be
// opened or read, and when it is no text file: a folder, a device, pipe or socket, a first line
// longer than MaxVersionLineBytes, or a zero byte in the first line.
std::string readVersionText(const std::string& fileName);

// Byte-by-byte comparison (bytes 0..255, a prefix sorts first): <0, 0 or >0.
int compareVersionTexts(std::string_view a, std::string_view b);

// Copies every regular file directly inside <programFolder>rir/bin/ (no sub-folders, no links) into
// the program folder, replacing files of the same name: each copy goes to a new file under a fresh
// name, created exclusively, and is then renamed over the old one, so a link in the program folder
// is replaced, never written through, and a running program can be replaced. A copy keeps the
// permission bits of its staged file; a program file ("*.exe") is made executable. Throws
// LauncherError naming the first file that could not be installed (the files installed before it
// stay). Returns the staged files it installed.
std::vector<std::filesystem::path> copyStagedPrograms(const std::string& programFolder);

// Creates or replaces the file with the one line `version` followed by CR LF, written to a new file
// under a fresh name (created exclusively) that is then renamed over it: a link of that name is
// replaced, never written through. Throws LauncherError when it cannot be created or written; the
// file is then left as it was.
void writeVersionFile(const std::string& fileName, const std::string& version);

// Starts the program file `commandLine` without arguments and without a shell, in the current
// working directory, and does not wait for it. Throws LauncherError
// "Failed to execute <commandLine> : <system error number>" when it cannot be started.
void startProgram(const std::string& commandLine);

using ErrorBox = std::function<void(const std::string& title, const std::string& text)>;
using ProgramStarter = std::function<void(const std::string& commandLine)>;

// Runs the launcher for a program folder (ending with the separator). An error stops at once:
// it is shown through `showError` with the title "Error" and no later step runs.
// Returns the process exit code: 0, or 1 after an error.
int runLauncher(const std::string& programFolder, const ErrorBox& showError,
                const ProgramStarter& start = startProgram);

} // namespace vostart
