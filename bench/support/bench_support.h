#pragma once
// What the catalogue benchmarks share: the size of the large catalogue from the command line, and
// generating it in a child process so that the generator's time and memory stay out of the process
// that is measured.
#include "generator.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace bench {

struct CatalogueSize {
    int parts = 100000;
    int devices = 5000;
};

// Reads "--parts N" and "--devices N"; other arguments are left to the caller.
inline CatalogueSize catalogueSizeFrom(int argc, char** argv) {
    CatalogueSize size;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--parts") == 0)
            size.parts = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--devices") == 0)
            size.devices = std::atoi(argv[i + 1]);
    }
    return size;
}

// A new folder /tmp/PROGRAM-XXXXXX for one run's files; empty (the reason printed) when it cannot be
// made.
inline std::string makeScratchFolder(const char* program) {
    std::string pattern = std::string("/tmp/") + program + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror((std::string(program) + ": mkdtemp").c_str());
        return {};
    }
    return pattern;
}

// Writes a catalogue without pictures into `dir` from a child process; false when that failed.
inline bool generateInChild(const std::string& dir, CatalogueSize size, const char* program) {
    const pid_t child = fork();
    if (child == 0) {
        try {
            demo::generate(demo::Options{dir, size.parts, size.devices, false});
            _exit(0);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", program, e.what());
            _exit(1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace bench
