#pragma once
// The program folder and the file names by which the three programs find one another.
#include <string>

namespace progfolder {

inline constexpr const char* CatalogueExe = "katalogvortel.exe";
inline constexpr const char* CarryOverExe = "rir.exe";
inline constexpr const char* LauncherExe = "vostart.exe";
// The previous catalogue database, from which the carry-over program takes orders and prices.
inline constexpr const char* PreviousDatabase = "baza.db";

// The native path separator as text.
std::string separator();

// Full path of the running executable.
std::string executablePath();

// The folder of the running executable, ending with the native separator.
std::string executableFolder();

// Everything up to and including the last path separator of a file name ("" when there is none).
std::string folderOf(const std::string& fileName);

// Whether a file name read from the catalogue (a drawing, a photo) names a file inside the folder it
// is looked up in: not empty, not absolute (no leading slash or backslash, no drive "C:"), and no
// ".." among its parts, slash and backslash both separating parts. Every picture name goes through this one
// rule before a folder is put in front of it.
bool isNameInsideFolder(const std::string& name);

} // namespace progfolder
