#pragma once
// The one catch pair that turns an exception escaping some work into a report: whatever is thrown
// is caught, with its message when it carries one.
#include <functional>
#include <optional>
#include <string>

struct CaughtException {
    // Where the failure arose: the database (DbError) and the file system carry the system's own
    // detail in their message, which a report puts after its own words.
    enum class Origin { Program, Database, FileSystem };

    std::string message; // what() of a std::exception, "" for anything else
    bool hasMessage = false;
    Origin origin = Origin::Program;
};

// Runs `work`; returns what escaped it, or nothing when it ended normally.
std::optional<CaughtException> catchException(const std::function<void()>& work);
