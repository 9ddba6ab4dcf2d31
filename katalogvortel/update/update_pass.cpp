#include "update/update_pass.h"

#include "base/message_texts.h"
#include "database.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace update {

std::string PackageRefusedLine(const std::string& reason) {
    return texts::PackageNotLoaded(QString::fromStdString(reason)).toStdString();
}

PassEnd RunUpdatePass(const std::string& packagePath, const PassSite& site, const LogSink& log,
                      const StopCheck& stop, const PassSettings& settings) {
    const fs::path package = PathFromUtf8(packagePath);
    std::error_code ec;
    if (packagePath.empty() || !fs::is_regular_file(package, ec))
        return PassEnd::NoPackage;

    const fs::path folder = PathFromUtf8(site.programFolder);
    const fs::path staging = folder / "rir";
    try {
        if (!UnpackPackage(package, staging, settings.limits, stop))
            return PassEnd::Stopped;
    } catch (const PackageError& e) {
        log(PackageRefusedLine(e.what()));
        return PassEnd::Refused;
    }
    if (!CopyTree(staging / "files", folder, stop))
        return PassEnd::Stopped;

    const fs::path packageDatabase = staging / PathFromUtf8(site.databaseFile);
    if (!fs::is_regular_file(packageDatabase, ec))
        return PassEnd::NoDatabase;

    // Both connections belong to this pass and its thread alone.
    Database catalogue(site.catalogueDatabase, true);
    const std::u8string utf8 = packageDatabase.u8string();
    Database packageDb(std::string(utf8.begin(), utf8.end()), true);
    MergeOptions options = settings.merge;
    options.pleaseWait = site.pleaseWait;
    return MergeCatalogue(catalogue, packageDb, options, log, stop) == MergeEnd::Finished ? PassEnd::Finished
                                                                                          : PassEnd::Stopped;
}

} // namespace update
