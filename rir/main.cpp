// rir.exe: carries orders and prices into the new database, then starts the catalogue.
#include "carry_over.h"
#include "progfolder.h"

#include <iostream>
#include <string>
#include <vector>

// Calls configureSqliteWithoutLocks before anything opens a database, because the setting takes
// effect only then.
int main(int argc, char** argv) {
    rir::configureSqliteWithoutLocks();
    std::ios::sync_with_stdio(false);
    // Skips the program name when argc is positive; with argc 0, both ends are argv and params
    // stays empty.
    std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string exeName = progfolder::executablePath();
    if (exeName.empty() && argc > 0)
        exeName = argv[0];
    // Stays 1 when making or running the application throws, since the catch block swallows the
    // exception.
    int status = 1;
    try {
        rir::TForm1 app(std::cout, exeName, std::move(params), rir::startDetached);
        app.Title = "rir11";
        app.Run();
        status = app.ExitCode();
    } catch (...) {
    }
    std::cout.flush();
    return status;
}
