/*
 * Finds the running program's path and folder, splits file names at the platform's separators, and
 * checks that a picture name stays inside the folder it is looked up in.
 */
#include "progfolder.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace progfolder {

std::string separator() {
    return std::string(1, static_cast<char>(std::filesystem::path::preferred_separator));
}

std::string executablePath() {
#ifdef _WIN32
    wchar_t buf[32768];
    // n is the count of characters written, so a failed call, which returns 0, gives an empty
    // path.
    DWORD n = GetModuleFileNameW(nullptr, buf, sizeof buf / sizeof buf[0]);
    return std::filesystem::path(std::wstring(buf, n)).string();
#else
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
#endif
}

std::string folderOf(const std::string& fileName) {
    auto pos = fileName.find_last_of(
#ifdef _WIN32
        "\\/:"
#else
        "/"
#endif
    );
    // The folder keeps its trailing separator; on Windows a drive colon counts too, so "C:x.exe"
    // gives "C:".
    return pos == std::string::npos ? std::string() : fileName.substr(0, pos + 1);
}

std::string executableFolder() {
    std::string folder = folderOf(executablePath());
    if (folder.empty())
        folder = "." + separator();
    return folder;
}

bool isNameInsideFolder(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false; // a drive: "C:x" and "C:\\x" both leave the folder
    size_t begin = 0;
    // The loop also checks the part after the last separator, even an empty one; "a/../b" stops at
    // "..", while "a/..b" passes because only a whole part is compared.
    while (begin <= name.size()) {
        size_t end = name.find_first_of("/\\", begin);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(begin, end - begin, "..") == 0)
            return false;
        begin = end + 1;
    }
    return true;
}

} // namespace progfolder
