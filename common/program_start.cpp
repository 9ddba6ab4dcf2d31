/*
 * Starts another program without waiting for it, through CreateProcessW on Windows and posix_spawn
 * elsewhere, and reports a failed start as the system's error number.
 */
#include "program_start.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/types.h>
extern char** environ;
#endif

int startProgramDetached(const std::string& program) {
#ifdef _WIN32
    const std::wstring path = std::filesystem::path(program).wstring();
    // The path is quoted so that a folder name with spaces stays one argument.
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return static_cast<int>(GetLastError());
    // Both handles are closed at once because the program is never waited for.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 0;
#else
    std::string argv0 = program;
    char* argv[] = {argv0.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn itself returns 0 or an error number; the child gets the program path as argv[0]
    // and this process's environment.
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
#endif
}

std::string programStartFailure(const std::string& program, int error) {
    return "Failed to execute " + program + " : " + std::to_string(error);
}
