// Stands in for the programs that the launcher starts. It records how it was started (working
// directory and every argument, one per line) in "<own file>.record" beside itself, then ends.
// The record is written under a temporary name and renamed, so a reader never sees half of it.
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    fs::path record = self;
    record += ".record";
    fs::path partial = record;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary);
        out << "cwd " << fs::current_path().string() << '\n';
        for (int i = 0; i < argc; ++i)
            out << "arg " << argv[i] << '\n';
        if (!out)
            return 1;
    }
    fs::rename(partial, record);
    return 0;
}
