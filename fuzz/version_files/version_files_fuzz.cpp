// The launcher's decision from the version files "sakt.dat" and "ver.dat" holding any bytes (or
// missing): the version texts read, their comparison, and two launches in a row. The first applies
// the update when the staged version is later; the second must then start the catalogue.
#include "fuzz_check.h"
#include "launcher.h"
#include "progfolder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string& programFolder() {
    static const std::string folder = [] {
        const fs::path p = fs::temp_directory_path() / ("fuzz-version-files-" + std::to_string(getpid()));
        fs::create_directories(p);
        return p.string() + "/";
    }();
    return folder;
}

void place(const std::string& path, bool present, const std::string& bytes) {
    std::error_code ec;
    fs::remove(path, ec);
    if (present)
        std::ofstream(path, std::ios::binary) << bytes;
}

// What readVersionText must give for a file's bytes: everything up to the first CR or LF; nothing
// (the file is refused) when that line holds a zero byte or is longer than the launcher reads.
std::optional<std::string> firstLine(bool present, const std::string& bytes) {
    if (!present)
        return vostart::MissingVersion;
    std::string line = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (line.find('\0') != std::string::npos || line.size() > vostart::MaxVersionLineBytes)
        return std::nullopt;
    return line;
}

std::optional<std::string> readVersion(const std::string& path) {
    try {
        return vostart::readVersionText(path);
    } catch (const vostart::LauncherError&) {
        return std::nullopt;
    }
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

int byteOrder(const std::string& a, const std::string& b) {
    const auto less = [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less))
        return -1;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less))
        return 1;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool stagedPresent = in.ConsumeBool();
    const bool installedPresent = in.ConsumeBool();
    const std::string stagedBytes = in.ConsumeRandomLengthString();
    const std::string installedBytes = in.ConsumeRemainingBytesAsString();

    const std::string& folder = programFolder();
    const std::string stagedPath = folder + vostart::StagedVersionFile;
    const std::string installedPath = folder + vostart::InstalledVersionFile;
    place(stagedPath, stagedPresent, stagedBytes);
    place(installedPath, installedPresent, installedBytes);

    const std::optional<std::string> stagedRead = readVersion(stagedPath);
    const std::optional<std::string> installedRead = readVersion(installedPath);
    FUZZ_CHECK(stagedRead == firstLine(stagedPresent, stagedBytes),
               "staged version is the file's first line");
    FUZZ_CHECK(installedRead == firstLine(installedPresent, installedBytes),
               "installed version is the file's first line");

    std::vector<std::string> started;
    std::vector<std::string> errors;
    const auto errorBox = [&](const std::string&, const std::string& text) { errors.push_back(text); };
    const auto starter = [&](const std::string& program) { started.push_back(program); };
    if (!stagedRead || !installedRead) {
        // A refused version file stops the launcher with an error box before anything is started.
        FUZZ_CHECK(vostart::runLauncher(folder, errorBox, starter) == 1 && errors.size() == 1 &&
                       started.empty(),
                   "a refused version file is an error and starts nothing");
        return 0;
    }
    const std::string& staged = *stagedRead;
    const std::string& installed = *installedRead;

    const int order = vostart::compareVersionTexts(staged, installed);
    FUZZ_CHECK(sign(order) == byteOrder(staged, installed), "comparison is the byte order");
    FUZZ_CHECK(sign(order) == -sign(vostart::compareVersionTexts(installed, staged)),
               "comparison is antisymmetric");

    const std::string catalogue = folder + progfolder::CatalogueExe;

    FUZZ_CHECK(vostart::runLauncher(folder, errorBox, starter) == 0 && errors.empty(),
               "first launch succeeds");
    if (order > 0) {
        // No carry-over program in the folder: the update is applied and nothing is started.
        FUZZ_CHECK(started.empty(), "an applied update starts no catalogue");
        FUZZ_CHECK(vostart::readVersionText(installedPath) == staged, "ver.dat records the staged version");
    } else {
        FUZZ_CHECK(started == std::vector<std::string>{catalogue}, "no pending update starts the catalogue");
    }

    started.clear();
    FUZZ_CHECK(vostart::runLauncher(folder, errorBox, starter) == 0 && errors.empty(),
               "second launch succeeds");
    FUZZ_CHECK(started == std::vector<std::string>{catalogue}, "the second launch starts the catalogue");
    return 0;
}
