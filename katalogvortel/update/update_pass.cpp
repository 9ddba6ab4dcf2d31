#include "update/update_pass.h"

#include "base/message_texts.h"
#include "database.h"
#include "progfolder.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace update {

std::string PackageRefusedLine(const std::string& reason) {
    return texts::PackageNotLoaded(QString::fromStdString(reason)).toStdString();
}

namespace {

// What the launcher still needs is kept in the staging folder; everything else a pass unpacks is
// removed when it ends, whichever way.
const std::vector<std::string> KeptInStaging = {"bin"};

class StagingCleanup {
public:
    explicit StagingCleanup(fs::path staging) : staging_(std::move(staging)) {}
    ~StagingCleanup() { CleanStagingFolder(staging_, KeptInStaging); }
    StagingCleanup(const StagingCleanup&) = delete;
    StagingCleanup& operator=(const StagingCleanup&) = delete;

private:
    fs::path staging_;
};

// The names of the files the launcher installs from rir/bin/.
std::vector<std::string> stagedPrograms(const fs::path& bin) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(bin, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

} // namespace

PassEnd RunUpdatePass(const std::string& packagePath, const PassSite& site, const LogSink& log,
                      const StopCheck& stop, const PassSettings& settings) {
    const fs::path package = PathFromUtf8(packagePath);
    std::error_code ec;
    if (packagePath.empty() || !fs::is_regular_file(package, ec))
        return PassEnd::NoPackage;

    const fs::path folder = PathFromUtf8(site.programFolder);
    const fs::path staging = folder / "rir";
    if (fs::is_symlink(fs::symlink_status(staging, ec))) {
        log(PackageRefusedLine(
            texts::StagingFolderIsLink(QString::fromStdString(staging.string())).toStdString()));
        return PassEnd::Refused;
    }
    // Each pass starts from a clean staging folder: nothing of an earlier package is copied again.
    CleanStagingFolder(staging, KeptInStaging);
    const StagingCleanup cleanup(staging);
    try {
        if (!UnpackPackage(package, staging, settings.limits, stop, log))
            return PassEnd::Stopped;
    } catch (const PackageError& e) {
        log(PackageRefusedLine(e.what()));
        return PassEnd::Refused;
    }
    CopyGuard guard;
    guard.protectedFiles = {PathFromUtf8(site.catalogueDatabase), folder / progfolder::PreviousDatabase};
    guard.stagingFolder = staging;
    guard.launcherFiles = stagedPrograms(staging / "bin");
    if (!CopyTree(staging / FilesFolder, folder, guard, log, stop))
        return PassEnd::Stopped;

    const fs::path packageDatabase = staging / PathFromUtf8(site.databaseFile);
    if (!fs::is_regular_file(packageDatabase, ec))
        return PassEnd::NoDatabase;

    // Both connections belong to this pass and its thread alone; they are closed before the staging
    // folder is cleaned.
    Database catalogue(site.catalogueDatabase, true);
    const std::u8string utf8 = packageDatabase.u8string();
    Database packageDb(std::string(utf8.begin(), utf8.end()), true);
    MergeOptions options = settings.merge;
    options.pleaseWait = site.pleaseWait;
    return MergeCatalogue(catalogue, packageDb, options, log, stop) == MergeEnd::Finished ? PassEnd::Finished
                                                                                          : PassEnd::Stopped;
}

} // namespace update
