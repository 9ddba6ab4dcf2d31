// The price-list line reader and splitter over any bytes, read through a device that hands out any
// number of bytes at a time: the lines are those of a plain reference split (CR LF, LF or CR end a
// line, a last line without an end counts), whatever the read sizes; a line splits into a code
// without ";" and the price after it, "," turned into "."; the price value ignores the blanks around
// it; the folded code keeps its length and has no lower-case ASCII letter.
#include "fuzz_check.h"
#include "update/price_list_import.h"

#include <QIODevice>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A device over bytes that hands out at most `chunk` bytes per read, as a pipe or a slow disk may.
class ChunkDevice : public QIODevice {
public:
    ChunkDevice(std::string bytes, qint64 chunk) : bytes_(std::move(bytes)), chunk_(chunk) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override {
        const qint64 left = qint64(bytes_.size()) - pos_;
        const qint64 n = std::min({max, chunk_, left});
        std::memcpy(data, bytes_.data() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::string bytes_;
    qint64 chunk_;
    qint64 pos_ = 0;
};

std::vector<std::string> referenceLines(const std::string& s) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    bool open = false;
    while (i < s.size()) {
        const char c = s[i++];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i < s.size() && s[i] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
            open = false;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const qint64 chunk = in.ConsumeIntegralInRange<qint64>(1, 70000);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    ChunkDevice device(bytes, chunk);
    price_list::LineReader reader(device, "fuzz.txt");
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line))
        lines.push_back(line);
    FUZZ_CHECK(lines == referenceLines(bytes), "the lines are those of the reference split");

    std::string folded, folded2;
    for (const std::string& l : lines) {
        const price_list::PriceLine parts = price_list::SplitLine(l);
        FUZZ_CHECK(parts.code.find(price_list::Separator) == std::string::npos, "the code holds no \";\"");
        FUZZ_CHECK(parts.price.find(',') == std::string::npos, "the price holds no \",\"");
        std::string expected = l;
        const size_t semi = l.find(price_list::Separator);
        const bool separated = semi != std::string::npos;
        std::replace(expected.begin() + std::ptrdiff_t(separated ? semi : 0), expected.end(), ',', '.');
        const std::string joined = separated ? parts.code + price_list::Separator + parts.price : parts.price;
        FUZZ_CHECK(parts.code.size() + parts.price.size() + (separated ? 1 : 0) == l.size(),
                   "code and price are the whole line");
        FUZZ_CHECK(joined == expected, "code, \";\" and price give the line back");

        const std::optional<SqlValue> value = price_list::PriceValue(parts.price);
        std::string_view trimmed(parts.price);
        while (!trimmed.empty() && isBlank(trimmed.front()))
            trimmed.remove_prefix(1);
        while (!trimmed.empty() && isBlank(trimmed.back()))
            trimmed.remove_suffix(1);
        FUZZ_CHECK(value.has_value() == price_list::PriceValue(trimmed).has_value(),
                   "the blanks around a price change nothing");
        FUZZ_CHECK(!value || !trimmed.empty(), "an empty price is no number");

        price_list::FoldCode(parts.code, folded);
        FUZZ_CHECK(folded.size() == parts.code.size(), "the folded code keeps its length");
        FUZZ_CHECK(std::none_of(folded.begin(), folded.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
                   "the folded code has no lower-case letter");
        price_list::FoldCode(folded, folded2);
        FUZZ_CHECK(folded2 == folded, "folding twice is folding once");
    }
    return 0;
}
