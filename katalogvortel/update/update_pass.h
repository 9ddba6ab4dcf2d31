#pragma once
// The update pass behind the update window's hidden button (`Button1Click`), run by the update worker:
// unpacks the package into the staging folder `rir/` of the program folder, copies the package's
// `files/` tree over the program folder and merges the package database into the catalogue
// database. Each pass starts from a clean staging folder and, whichever way it ends, leaves in it
// only `rir/bin/`, which the launcher takes. Plain code without windows: the log lines leave
// through a callback.
#include "update/package_unpack.h"
#include "update/table_merge.h"

#include <string>

namespace update {

// Where a pass works and the texts it logs, fixed when the run starts.
struct PassSite {
    std::string programFolder;     // ends with the separator
    std::string catalogueDatabase; // full path of the catalogue database
    std::string databaseFile;      // file name of the database, also in the package ("baza11.db")
    std::string pleaseWait;        // first line of the merge's log
};

struct PassSettings {
    UnpackLimits limits;
    MergeOptions merge; // its pleaseWait is taken from the site
};

enum class PassEnd {
    Finished,   // merged; the log ends with "OK! "
    NoPackage,  // the package path names no existing file; nothing logged
    NoDatabase, // no package database in the staging folder; nothing logged
    Refused,    // the package was refused or is damaged; one line says why, nothing copied or merged
    Stopped,    // asked to stop; the batch under way was committed
};

// The line that reports a refused or damaged package.
std::string PackageRefusedLine(const std::string& reason);

// Runs one pass. A file of `files/` that is not copied gets a log line and the pass goes on. A
// failure that ends the pass (a statement that cannot be prepared, a batch that cannot be
// committed) leaves as an exception; the batches committed before it stay.
PassEnd RunUpdatePass(const std::string& packagePath, const PassSite& site, const LogSink& log,
                      const StopCheck& stop = {}, const PassSettings& settings = {});

} // namespace update
