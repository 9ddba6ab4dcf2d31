/*
 * Maps a declared column type to a field kind, and uses that kind to decide whether a stored text
 * reads as NULL and which text it reads as. readText asks readsAsNull first, so its parse of a
 * Float value is known to succeed.
 */
#include "stored_value.h"

#include "ascii.h"
#include "numtext.h"

FieldType fieldTypeOf(std::string_view declaredType) {
    const auto b = declaredType.find_first_not_of(" \t");
    const auto e = declaredType.find_last_not_of(" \t");
    // An empty or all-blank type leaves b at npos and t empty, which falls through to String.
    const std::string t =
        b == std::string_view::npos ? std::string() : ascii::upper(declaredType.substr(b, e - b + 1));
    if (t == "INTEGER" || t == "INT")
        return FieldType::Integer;
    if (t.rfind("FLOAT", 0) == 0 || t.rfind("NUMERIC", 0) == 0)
        return FieldType::Float;
    if (t == "TEXT")
        return FieldType::Memo;
    return FieldType::String;
}

bool readsAsNull(FieldType type, std::string_view storedText) {
    if (storedText.empty())
        return true;
    switch (type) {
    case FieldType::Integer:
        return !numtext::parseInteger(storedText);
    case FieldType::Float:
        return !numtext::parseFloat(storedText);
    default:
        return false;
    }
}

std::optional<std::string> readText(FieldType type, std::string_view storedText) {
    if (readsAsNull(type, storedText))
        return std::nullopt;
    if (type == FieldType::Float)
        return numtext::formatFloat(*numtext::parseFloat(storedText));
    return std::string(storedText);
}
