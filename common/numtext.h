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

// The value in the general format with up to 15 significant digits ("%.15g"), "." separator:
// 300000, 1234567.5, 0.3 for 0.1 + 0.2; the exponent form only from 1e15 up and below 1e-4.
std::string formatFloat(double value);

// Fixed number of decimals, "." separator.
std::string formatFixed(double value, int decimals);

} // namespace numtext
