#pragma once
// Numbers as text with "." as the decimal separator, whatever the locale of the process.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numtext {

// A whole number written in decimal, optionally signed, nothing else around it.
std::optional<std::int64_t> parseInteger(std::string_view text);

// A decimal number with "." as separator (an exponent is allowed), nothing else around it.
std::optional<double> parseFloat(std::string_view text);

// Shortest text that reads back as the same double (at most 15 significant digits), "." separator.
std::string formatFloat(double value);

// Fixed number of decimals, "." separator.
std::string formatFixed(double value, int decimals);

} // namespace numtext
