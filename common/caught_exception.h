#pragma once
// The one catch pair that turns an exception escaping some work into a report: whatever is thrown
// is caught, with its message when it carries one.
#include <functional>
#include <optional>
#include <string>

struct CaughtException {
    std::string message; // what() of a std::exception, "" for anything else
    bool hasMessage = false;
};

// Runs `work`; returns what escaped it, or nothing when it ended normally.
std::optional<CaughtException> catchException(const std::function<void()>& work);
