/*
 * Runs some work and turns whatever escapes it into a CaughtException report, tagged with where it
 * arose.
 */
#include "caught_exception.h"

#include "database.h"

#include <exception>
#include <filesystem>

std::optional<CaughtException> catchException(const std::function<void()>& work) {
    try {
        work();
    } catch (const DbError& e) {
        // Catch clauses are tried in order, so DbError and filesystem_error must stay ahead of
        // std::exception, from which both derive.
        return CaughtException{e.what(), true, CaughtException::Origin::Database};
    } catch (const std::filesystem::filesystem_error& e) {
        return CaughtException{e.what(), true, CaughtException::Origin::FileSystem};
    } catch (const std::exception& e) {
        return CaughtException{e.what(), true};
    } catch (...) {
        // A thrown value that is not a std::exception leaves message empty and hasMessage false.
        return CaughtException{};
    }
    return std::nullopt;
}
