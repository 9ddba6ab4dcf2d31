#pragma once
// How a value stored in the catalogue database reads, the one rule for the catalogue's Dataset and
// the carry-over's row reader.
//
// A field's kind follows the declared type of its column: INTEGER or INT whole numbers, a type that
// begins with FLOAT or NUMERIC floating-point numbers, TEXT long text, anything else (VARCHAR...,
// a computed column) text. A value reads as NULL when it is NULL or an empty text, and in a numeric
// field when its text is no number of the field's kind: a whole number for INTEGER and INT, a number
// with "." as the decimal separator for the others. A floating-point field reads in the shortest
// text that gives its number back ("36.3", "12.5", "7").
#include <optional>
#include <string>
#include <string_view>

enum class FieldType { Integer, Float, Memo, String };

// The kind of field that a declared column type gives (letter case and blanks around ignored).
FieldType fieldTypeOf(std::string_view declaredType);

// Whether a stored text (SQLite's text of a non-NULL value) reads as NULL in a field of that kind.
bool readsAsNull(FieldType type, std::string_view storedText);

// The text a non-NULL value reads as (nothing when it reads as NULL).
std::optional<std::string> readText(FieldType type, std::string_view storedText);
