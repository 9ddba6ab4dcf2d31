/*
 * Writes the contact settings for the catalogue's Info window into a folder: an info.ini file and
 * the logo bitmap it names. The INI text is built in memory. It has an [Info] section with the
 * heading, the logo file name and the spare-parts e-mail, then one section per office whose lines
 * become Line1, Line2 and so on. Every value goes through quoted. Office lines pass each English
 * text together with its Polish text through pick. writeFile writes each file in one go and throws
 * std::runtime_error when the stream fails.
 */
#include "contact_settings.h"

#include "language.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace demo {

namespace {

// An INI value in quotes, so that commas and semicolons stay part of the text.
std::string quoted(const std::string& text) {
    // A backslash goes before each quote and backslash, so a"b becomes "a\"b" with the outer
    // quotes added.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// group is the INI section name, and lines keep their order as numbered Line keys.
struct Office {
    const char* group;
    std::vector<std::string> lines;
};

const char* const kHeading = "VORTEL Heating Systems";
const char* const kLogoFile = "info_logo.bmp";
const char* const kSparePartsEmail = "spareparts@vortel-heating.example";

const Office kOffices[] = {
    {"Office1",
     {"VORTEL Heating Ltd.", pick("Head office", "Siedziba główna"), "14 Kettle Lane",
      "Northbridge NB4 2QT"}},
    {"Office2",
     {"VORTEL Service", pick("Parts warehouse", "Magazyn części"), "7 Foundry Park", "Eastmoor EM9 5LD",
      "tel. +00 123 456 789"}},
    {"Office3",
     {"VORTEL Heizung GmbH", pick("Sales office", "Biuro sprzedaży"), "Ofenstrasse 22", "99999 Musterbach"}},
};

// 5 x 7 glyphs of the letters the logo needs; a row's bits run from the left (bit 4) to the right.
const std::array<std::uint8_t, 7>& glyph(char c) {
    // Example: T's first row 0x1F fills all five columns, and its other rows 0x04 fill only the
    // middle one. Any character other than V, O, R, T and E gets the L glyph, and the logo text
    // uses only these letters.
    static const std::array<std::uint8_t, 7> V{0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04};
    static const std::array<std::uint8_t, 7> O{0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    static const std::array<std::uint8_t, 7> R{0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
    static const std::array<std::uint8_t, 7> T{0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04};
    static const std::array<std::uint8_t, 7> E{0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
    static const std::array<std::uint8_t, 7> L{0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F};
    switch (c) {
    case 'V':
        return V;
    case 'O':
        return O;
    case 'R':
        return R;
    case 'T':
        return T;
    case 'E':
        return E;
    default:
        return L;
    }
}

// Little-endian byte order, as the BMP header fields need.
void put16(std::string& b, std::uint16_t v) {
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>(v >> 8);
}
void put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The logo, 178 x 37, 24 bits per pixel: "VORTEL" in white block letters on a maroon band with a
// red stripe below.
std::string logoBitmap() {
    const int w = 178, h = 37, scale = 4;
    struct Rgb {
        std::uint8_t r, g, b;
    };
    // Every pixel starts maroon; rows 31 to 34 are then painted as the red stripe.
    std::vector<Rgb> px(static_cast<size_t>(w * h), Rgb{0x80, 0x00, 0x00});
    for (int y = 31; y < 35; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y * w + x)] = Rgb{0xe0, 0x20, 0x10};
    const std::string text = "VORTEL";
    const int glyphW = 5 * scale, gap = scale + 2;
    // Six glyphs of 20 pixels with 6-pixel gaps give 6 * 26 - 6 = 150, so left = (178 - 150) / 2 =
    // 14. Letters fill rows 2 to 29, which stays above the stripe.
    const int textW = static_cast<int>(text.size()) * (glyphW + gap) - gap;
    const int left = (w - textW) / 2, top = 2;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto& g = glyph(text[i]);
        const int gx = left + static_cast<int>(i) * (glyphW + gap);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g[static_cast<size_t>(row)] & (0x10 >> col))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            px[static_cast<size_t>((top + row * scale + dy) * w + gx + col * scale + dx)] =
                                Rgb{0xff, 0xff, 0xff};
    }

    // Each BMP row is padded to a multiple of 4 bytes: 178 * 3 = 534 rounds up to 536, so 2 zero
    // bytes per row, and dataSize = 536 * 37 = 19832.
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * h);
    std::string b;
    // A 14-byte file header plus a 40-byte info header give the pixel data offset 54. Compression
    // 0 means uncompressed, and the zero colour counts mean no palette.
    b += "BM";
    put32(b, 54 + dataSize);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(w));
    put32(b, static_cast<std::uint32_t>(h)); // bottom-up rows
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, dataSize);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    // A positive height means the file stores the bottom row first, and each pixel is written as
    // blue, green, red.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const Rgb& p = px[static_cast<size_t>(y * w + x)];
            b += static_cast<char>(p.b);
            b += static_cast<char>(p.g);
            b += static_cast<char>(p.r);
        }
        b.append(static_cast<size_t>(rowBytes - w * 3), '\0');
    }
    return b;
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    // trunc replaces an older file. The state is checked after close so that failures while
    // flushing are caught too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

void writeContactSettings(const std::string& folder) {
    const std::filesystem::path dir(folder);
    std::string ini = "; Contact data shown in the catalogue's Info window.\n";
    ini += "[Info]\n";
    ini += "Heading=" + quoted(kHeading) + "\n";
    ini += "Logo=" + quoted(kLogoFile) + "\n";
    ini += "SparePartsEmail=" + quoted(kSparePartsEmail) + "\n";
    for (const Office& office : kOffices) {
        ini += std::string("\n[") + office.group + "]\n";
        for (size_t i = 0; i < office.lines.size(); ++i)
            ini += "Line" + std::to_string(i + 1) + "=" + quoted(office.lines[i]) + "\n";
    }
    // The INI file is written first; if that write throws, the logo is not written.
    writeFile(dir / "info.ini", ini);
    writeFile(dir / kLogoFile, logoBitmap());
}

} // namespace demo
