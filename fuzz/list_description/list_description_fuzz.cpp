// The list description of the part card. Any values in: the description made from them, encoded and
// decoded, gives the same values (prices are finite by contract; one that is not is refused on
// decoding, never read as another price). Any text in: decoding gives a description (or none) that encodes
// and decodes to itself, and its statement has a value for every parameter.
#include "browsing/list_description.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// Texts are what a user can type or a database can hold: Unicode, here from any bytes as UTF-8.
QString text(FuzzedDataProvider& in) {
    return QString::fromStdString(in.ConsumeRandomLengthString());
}

template <typename T> std::optional<T> maybe(FuzzedDataProvider& in, T (*make)(FuzzedDataProvider&)) {
    if (!in.ConsumeBool())
        return std::nullopt;
    return make(in);
}

// Any double, infinities and NaN among them.
double anyDouble(FuzzedDataProvider& in) {
    return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
}

qint64 anyInteger(FuzzedDataProvider& in) {
    return in.ConsumeIntegral<qint64>();
}

ListDescription fromValues(FuzzedDataProvider& in) {
    if (in.ConsumeBool())
        return ListDescription::deviceParts(text(in));
    PartsSearchConditions c;
    c.codePattern = maybe(in, text);
    c.descriptionPattern = maybe(in, text);
    c.lowestPrice = maybe(in, anyDouble);
    c.highestPrice = maybe(in, anyDouble);
    c.producerId = maybe(in, anyInteger);
    return ListDescription::partsSearch(c);
}

bool samePrice(const std::optional<double>& a, const std::optional<double>& b) {
    if (a && b && std::isnan(*a) && std::isnan(*b))
        return true;
    return a == b;
}

bool sameValues(const ListDescription& a, const ListDescription& b) {
    const PartsSearchConditions& x = a.search();
    const PartsSearchConditions& y = b.search();
    return a.kind() == b.kind() && a.deviceId() == b.deviceId() && x.codePattern == y.codePattern &&
           x.descriptionPattern == y.descriptionPattern && samePrice(x.lowestPrice, y.lowestPrice) &&
           samePrice(x.highestPrice, y.highestPrice) && x.producerId == y.producerId;
}

bool finitePrices(const ListDescription& d) {
    const PartsSearchConditions& c = d.search();
    return (!c.lowestPrice || std::isfinite(*c.lowestPrice)) &&
           (!c.highestPrice || std::isfinite(*c.highestPrice));
}

void checkStatement(const ListDescription& d) {
    if (d.kind() == ListDescription::Kind::None) {
        FUZZ_CHECK(d.statement().empty() && d.params().empty(), "no list has no statement");
        return;
    }
    const std::string sql = d.statement();
    const std::size_t wanted = d.kind() == ListDescription::Kind::DeviceParts ? 1 : 5;
    FUZZ_CHECK(!sql.empty() && d.params().size() == wanted, "a list's statement has a value per parameter");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        const ListDescription made = fromValues(in);
        const QString encoded = made.encode();
        if (!finitePrices(made)) {
            // Prices are finite by contract; one that is not must never come back as another price.
            FUZZ_CHECK(ListDescription::decode(encoded).kind() == ListDescription::Kind::None,
                       "a description with a price that is no finite number is refused");
            return 0;
        }
        if (!sameValues(ListDescription::decode(encoded), made))
            std::fprintf(stderr, "encoded: %s\n", encoded.toUtf8().constData());
        FUZZ_CHECK(sameValues(ListDescription::decode(encoded), made), "values round-trip");
        checkStatement(made);
    } else {
        const QString input = text(in);
        const ListDescription read = ListDescription::decode(input);
        if (!sameValues(ListDescription::decode(read.encode()), read))
            std::fprintf(stderr, "input: %s\nencoded: %s\n", input.toUtf8().constData(),
                         read.encode().toUtf8().constData());
        FUZZ_CHECK(sameValues(ListDescription::decode(read.encode()), read),
                   "a decoded description round-trips");
        checkStatement(read);
    }
    return 0;
}
