#include "numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace numtext {

namespace {

// The text without a leading "+" (which from_chars does not take); nothing when a sign is all there
// is or a second sign follows ("+", "+-1").
std::optional<std::string_view> withoutPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
    const auto digits = withoutPlus(text);
    if (!digits)
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = digits->data() + digits->size();
    auto [ptr, ec] = std::from_chars(digits->data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<double> parseFloat(std::string_view text) {
    const auto digits = withoutPlus(text);
    if (!digits)
        return std::nullopt;
    double value = 0;
    const char* end = digits->data() + digits->size();
    // from_chars never consults the locale, so "," is never taken for a separator.
    auto [ptr, ec] = std::from_chars(digits->data(), end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string formatFloat(double value) {
    // The general format with 15 significant digits and trailing zeros dropped, as "%.15g" writes it
    // in the C locale: 300000 stays "300000", 0.1 + 0.2 reads "0.3", and only values from 1e15 up or
    // below 1e-4 take the exponent form.
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (ec != std::errc())
        return {};
    return std::string(buf, ptr);
}

std::string formatFixed(double value, int decimals) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return {};
    return std::string(buf, ptr);
}

} // namespace numtext
