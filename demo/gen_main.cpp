// demo-gen: writes the sample installation, or a large catalogue for benchmarks.
//   demo-gen --out DIR [--parts N] [--devices N] [--no-pictures]
#include "generator.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace {

void usage(FILE* to) {
    std::fputs("usage: demo-gen --out DIR [--parts N] [--devices N] [--no-pictures]\n"
               "  --out DIR      program folder to write (created when missing)\n"
               "  --parts N      number of parts (default 360)\n"
               "  --devices N    number of devices (default 16)\n"
               "  --no-pictures  write no image files (the database still names them)\n",
               to);
}

// Accepts only a whole decimal number from 0 to 100000000 with nothing after it; "12x", "" and
// "-1" all fail, and out is then left unchanged.
bool parseCount(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 100000000)
        return false;
    out = int(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    demo::Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last fails its hasValue test, falls through to
        // the final else and is reported as incomplete.
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--out" && hasValue) {
            opt.outDir = argv[++i];
        } else if (a == "--parts" && hasValue) {
            if (!parseCount(argv[++i], opt.parts)) {
                std::fprintf(stderr, "demo-gen: --parts needs a whole number\n");
                // Exit code 2 marks a usage error; code 1 is kept for a generation that fails.
                return 2;
            }
        } else if (a == "--devices" && hasValue) {
            if (!parseCount(argv[++i], opt.devices)) {
                std::fprintf(stderr, "demo-gen: --devices needs a whole number\n");
                return 2;
            }
        } else if (a == "--no-pictures") {
            opt.pictures = false;
        } else {
            std::fprintf(stderr, "demo-gen: unknown or incomplete option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    // --out is the only option without a default, so a run without it only prints the usage.
    if (opt.outDir.empty()) {
        usage(stderr);
        return 2;
    }

    // Pictures need fonts, so a GUI application object, on the offscreen platform: no display needed.
    std::unique_ptr<QGuiApplication> app;
    // The application is made before generate(), so demo::ensureGuiApplication() finds this
    // instance and does not create its own. With --no-pictures no application object exists at
    // all.
    if (opt.pictures) {
        // The platform variable only takes effect when it is set before the application object is
        // constructed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }

    try {
        const auto start = std::chrono::steady_clock::now();
        const demo::Summary s = demo::generate(opt);
        // The measured time covers the database and the pictures, but not the option parsing or
        // the start of Qt.
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "demo-gen: %s: %d groups, %d devices, %d drawings, %d positions, %d rectangles, %d parts, "
            "%d producers, %d pictures (%.2f s)\n",
            opt.outDir.c_str(), s.groups, s.devices, s.drawings, s.positions, s.rectangles, s.parts,
            s.producers, s.pictures, secs);
    } catch (const std::exception& e) {
        // Any std::exception from the generator, including a file that cannot be written, ends the
        // run with its message and exit code 1.
        std::fprintf(stderr, "demo-gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
