// demo-update: writes the sample update package of the sample installation, or a large catalogue
// with its update package for benchmarks.
//   demo-update --out FILE.zip [--parts N] [--devices N]
//   demo-update --large ROWS --out DIR [--deletes N]
#include "update_package.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// Prints both command forms with their options. It goes to stdout for --help and to stderr before
// an error exit.
void usage(FILE* to) {
    std::fputs("usage: demo-update --out FILE.zip [--parts N] [--devices N]\n"
               "       demo-update --large ROWS --out DIR [--deletes N]\n"
               "  --out           the package to write, or with --large the folder for the catalogue\n"
               "                  database (baza11.db) and its package (catalogue-update.zip)\n"
               "  --parts N       parts of the sample installation the package is for (default 360)\n"
               "  --devices N     devices of that installation (default 16)\n"
               "  --large ROWS    rows of the catalogue's parts table and of the package's\n"
               "  --deletes N     package rows that delete (default 3000)\n",
               to);
}

// Accepts only a whole decimal string from 0 to 100000000. For example, "12x" fails because end
// stops at 'x', "" fails because end == text, and "-1" fails the range check. The upper bound
// keeps the cast to int in range.
bool parseCount(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 100000000)
        return false;
    out = int(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string out;
    demo::CatalogueSize size;
    // Starts from the LargeUpdate defaults of 500000 rows and 3000 deletes, so --large alone still
    // sets a delete count.
    demo::LargeUpdate large;
    bool largeMode = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given as the last argument, with no value after it, falls through to the final
        // else and is reported as bad. A repeated option overwrites its earlier value.
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--out" && hasValue) {
            out = argv[++i];
        } else if (a == "--parts" && hasValue) {
            ok = parseCount(argv[++i], size.parts);
        } else if (a == "--devices" && hasValue) {
            ok = parseCount(argv[++i], size.devices);
        } else if (a == "--large" && hasValue) {
            // --large both sets the row count and switches the mode, so option order does not
            // matter. --parts and --devices have no effect in large mode, and --deletes has none
            // in sample mode.
            ok = parseCount(argv[++i], large.rows);
            largeMode = true;
        } else if (a == "--deletes" && hasValue) {
            ok = parseCount(argv[++i], large.deletes);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "demo-update: bad or incomplete option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    // --out is required in both modes. Exit code 2 means a usage error, 1 means a failure while
    // writing, and 0 means success.
    if (out.empty()) {
        usage(stderr);
        return 2;
    }
    try {
        if (largeMode) {
            // In large mode `out` is a folder, and the returned zip path points inside it.
            const std::string zip = demo::writeLargeUpdate(out, large);
            std::printf("demo-update: %s/baza11.db and %s: %d rows, %d deletes\n", out.c_str(), zip.c_str(),
                        large.rows, large.deletes);
        } else {
            const demo::SampleUpdateSummary s = demo::writeSampleUpdate(out, size);
            std::printf(
                "demo-update: %s: new device \"%s\" with %d pictures, %d changed parts, %d deleted rows\n",
                out.c_str(), s.newDeviceDescription.c_str(), s.pictures, s.changedParts, s.deletedRows);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo-update: %s\n", e.what());
        return 1;
    }
    return 0;
}
