#include "caught_exception.h"

#include <exception>

std::optional<CaughtException> catchException(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        return CaughtException{e.what(), true};
    } catch (...) {
        return CaughtException{};
    }
    return std::nullopt;
}
