// The update package reader over any bytes, unpacked as the update does it (every entry through the
// same path and kind checks) into a staging folder inside a temporary folder: nothing lands outside
// the staging folder, no link is made, nothing is left of the unpacking's own scratch folder, a
// refused package leaves the staging folder as it was (empty here), and the files of an unpacked
// package stay within the size bound.
#include "fuzz_check.h"
#include "update/package_unpack.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t MaxBytes = 1 << 20;

// The temporary folder: "box" holds the package and the staging folder, and "outside" beside it
// stays empty.
const fs::path& root() {
    static const fs::path r = [] {
        const char* tmp = std::getenv("TMPDIR");
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::path(tmp ? tmp : "/tmp");
        fs::path p = base / ("kv-fuzz-unpack-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p / "box" / "staging");
        fs::create_directories(p / "outside");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(root(), ec);
        });
        return p;
    }();
    return r;
}

// The unpacking's scratch folder is ".unpacking-" and a random number; a package may hold other
// names that begin so.
bool isScratchName(const std::string& name) {
    const std::string prefix = ".unpacking-";
    return name.size() > prefix.size() && name.rfind(prefix, 0) == 0 &&
           name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.insert(e.path().filename().string());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& r = root();
    const fs::path box = r / "box";
    const fs::path staging = box / "staging";
    const fs::path package = box / "package.zip";
    fs::remove_all(staging);
    fs::create_directories(staging);
    {
        std::ofstream out(package, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }

    bool refused = false;
    try {
        update::UnpackPackage(package, staging, update::UnpackLimits{MaxBytes});
    } catch (const update::PackageError&) {
        refused = true;
    }

    FUZZ_CHECK(names(r) == (std::set<std::string>{"box", "outside"}), "nothing lands beside the box");
    FUZZ_CHECK(names(r / "outside").empty(), "nothing lands in the folder outside");
    FUZZ_CHECK(names(box) == (std::set<std::string>{"package.zip", "staging"}),
               "nothing lands beside staging");
    if (refused)
        FUZZ_CHECK(names(staging).empty(), "a refused package changes nothing in the staging folder");
    std::uint64_t total = 0;
    for (auto it = fs::recursive_directory_iterator(staging); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::file_status st = it->symlink_status();
        if (std::getenv("FUZZ_SHOW_TREE"))
            std::fprintf(stderr, "staging: %s\n", it->path().lexically_relative(staging).c_str());
        FUZZ_CHECK(!fs::is_symlink(st), "no link is made");
        FUZZ_CHECK(fs::is_regular_file(st) || fs::is_directory(st), "only files and folders are made");
        FUZZ_CHECK(it.depth() > 0 || !isScratchName(it->path().filename().string()),
                   "the scratch folder is gone");
        if (fs::is_regular_file(st)) {
            FUZZ_CHECK(fs::hard_link_count(it->path()) == 1, "no hard link is made");
            total += fs::file_size(it->path());
        }
    }
    FUZZ_CHECK(total <= MaxBytes, "the files stay within the size bound");
    return 0;
}
