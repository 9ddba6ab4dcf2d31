// update-pass-runner: runs one update pass on a program folder, as the update worker does, and
// prints its log. The crash trial kills it at a random point.
//   update-pass-runner PROGRAM_FOLDER PACKAGE
#include "update/update_pass.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: update-pass-runner PROGRAM_FOLDER PACKAGE\n", stderr);
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/')
        folder += '/';
    const update::PassSite site{folder, folder + "baza11.db", "baza11.db", "Please wait"};
    try {
        update::RunUpdatePass(argv[2], site,
                              [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "update-pass-runner: %s\n", e.what());
        return 1;
    }
    return 0;
}
