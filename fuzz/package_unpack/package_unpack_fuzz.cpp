// The update package reader over any bytes, unpacked as the update does it (every entry through the
// same name, path and kind checks) into the staging folder rir/ of a scratch program folder that
// holds a catalogue database and a previous database, then its files/ tree copied over that
// program folder as the update pass copies it, and the staging folder cleaned as a pass ends:
// nothing lands outside the program folder, no link is made, nothing is left of the unpacking's
// own scratch folder or of a temporary copy, a refused package leaves the staging folder as it was
// (empty here), the files of an unpacked package stay within the size bound, the databases and
// SQLite's files beside them are never written, no program file is copied, and only rir/bin/
// stays in the staging folder.
#include "fuzz_check.h"
#include "update/package_unpack.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t MaxBytes = 1 << 20;

// The temporary folder: "box" holds the package and the program folder "prog", and "outside"
// beside it stays empty.
const fs::path& root() {
    static const fs::path r = [] {
        const char* tmp = std::getenv("TMPDIR");
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::path(tmp ? tmp : "/tmp");
        fs::path p = base / ("kv-fuzz-unpack-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p / "box");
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

const char* const Catalogue = "live catalogue";
const char* const Previous = "previous catalogue";

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A name the copy must never write in the program folder, whatever its letter case.
bool isProtectedName(const std::string& name) {
    const std::string key = upper(name);
    for (const char* base : {"BAZA11.DB", "BAZA.DB"})
        for (const char* suffix : {"", "-JOURNAL", "-WAL", "-SHM"})
            if (key == std::string(base) + suffix)
                return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& r = root();
    const fs::path box = r / "box";
    const fs::path prog = box / "prog";
    const fs::path staging = prog / "rir";
    const fs::path package = box / "package.zip";
    fs::remove_all(prog);
    fs::create_directories(staging);
    std::ofstream(prog / "baza11.db", std::ios::binary) << Catalogue;
    std::ofstream(prog / "baza.db", std::ios::binary) << Previous;
    {
        std::ofstream out(package, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }

    bool refused = false;
    try {
        update::UnpackLimits limits;
        limits.maxBytes = MaxBytes;
        update::UnpackPackage(package, staging, limits);
    } catch (const update::PackageError&) {
        refused = true;
    }

    FUZZ_CHECK(names(r) == (std::set<std::string>{"box", "outside"}), "nothing lands beside the box");
    FUZZ_CHECK(names(r / "outside").empty(), "nothing lands in the folder outside");
    FUZZ_CHECK(names(box) == (std::set<std::string>{"package.zip", "prog"}), "nothing lands beside prog");
    FUZZ_CHECK(names(prog) == (std::set<std::string>{"baza11.db", "baza.db", "rir"}),
               "the unpacking writes only into the staging folder");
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
            FUZZ_CHECK((fs::status(it->path()).permissions() &
                        (fs::perms::set_uid | fs::perms::set_gid | fs::perms::sticky_bit)) == fs::perms::none,
                       "no setuid, setgid or sticky bit is kept");
            total += fs::file_size(it->path());
        }
    }
    FUZZ_CHECK(total <= MaxBytes, "the files stay within the size bound");
    if (refused)
        return 0;

    // The files/ tree over the program folder, as the update pass copies it.
    update::CopyGuard guard;
    guard.protectedFiles = {prog / "baza11.db", prog / "baza.db"};
    guard.stagingFolder = staging;
    std::error_code ec;
    for (fs::directory_iterator it(staging / "bin", ec), end; !ec && it != end; it.increment(ec))
        guard.launcherFiles.push_back(it->path().filename().string());
    // What files/ holds; a package may hold names that look like a temporary copy's.
    std::set<std::string> packaged;
    for (fs::recursive_directory_iterator it(staging / update::FilesFolder, ec), end; !ec && it != end;
         it.increment(ec))
        packaged.insert(it->path().lexically_relative(staging / update::FilesFolder).generic_string());
    update::CopyTree(staging / update::FilesFolder, prog, guard, [](const std::string&) {});
    update::CleanStagingFolder(staging, {"bin"});

    FUZZ_CHECK(readAll(prog / "baza11.db") == Catalogue, "the catalogue database is never written");
    FUZZ_CHECK(readAll(prog / "baza.db") == Previous, "the previous database is never written");
    FUZZ_CHECK(names(box) == (std::set<std::string>{"package.zip", "prog"}), "the copy stays in prog");
    FUZZ_CHECK(names(r / "outside").empty(), "the copy writes nothing outside");
    for (const std::string& name : names(staging))
        FUZZ_CHECK(name == "bin", "only rir/bin/ stays in the staging folder");
    for (auto it = fs::recursive_directory_iterator(prog); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = it->path().lexically_relative(prog);
        if (*relative.begin() == "rir")
            continue;
        const std::string name = it->path().filename().string();
        FUZZ_CHECK(!fs::is_symlink(it->symlink_status()), "the copy makes no link");
        const bool database = it.depth() == 0 && (name == "baza11.db" || name == "baza.db");
        FUZZ_CHECK(database || packaged.count(relative.generic_string()),
                   "the copy makes only what files/ holds: no temporary copy is left");
        if (it.depth() == 0 && name != "baza11.db" && name != "baza.db")
            FUZZ_CHECK(!isProtectedName(name), "no file of a database is written");
        const std::string key = upper(name);
        const bool program = key.size() >= 4 && key.compare(key.size() - 4, 4, ".EXE") == 0;
        FUZZ_CHECK(fs::is_directory(it->symlink_status()) || !program, "no program file is copied");
    }
    return 0;
}
