#pragma once
// Update packages for the sample installation and for benchmarks: ZIP files that hold a package
// database "baza11.db" and a `files/` tree that the update copies over the program folder.
//
// - The sample package brings the sample catalogue a new device with its drawings and photo, a few
//   changed parts with a higher version (one with a changed price, which the update must not take),
//   and description rows deleted with version -1.
// - The large mode writes a catalogue database and a package whose `czesci` tables each hold many
//   rows: one third of the package rows new, one third newer, one third older or equal, and a few
//   thousand deletes (half of them of keys the catalogue does not hold). The package lists its rows
//   as a dump of the manufacturer's table would: the catalogue's rows in their order, then the new
//   ones; or shuffled.
#include "catalogue.h"

#include <string>
#include <vector>

namespace demo {

// One entry of a ZIP file. Links can be written too, so that tests can build hostile packages.
struct ZipEntry {
    enum class Kind { File, Folder, Symlink, Hardlink };
    std::string name; // as stored, "/"-separated
    Kind kind = Kind::File;
    std::string data;       // a file's bytes
    std::string sourceFile; // instead of `data`: a file on disk whose bytes are stored
    std::string linkTarget; // a link's target
};

// Writes a ZIP file with these entries (deflated). Throws std::runtime_error when it cannot.
void writeZip(const std::string& zipPath, const std::vector<ZipEntry>& entries);

struct SampleUpdateSummary {
    int newDevices = 0;
    int changedParts = 0;
    int deletedRows = 0;
    int pictures = 0;
    std::string newDeviceDescription;
    std::vector<std::string> changedPartCodes; // the first one carries a changed price
};

// The sample package for the sample installation of that size (demo::generate with the same sizes).
SampleUpdateSummary writeSampleUpdate(const std::string& zipPath, const CatalogueSize& size = {});

struct LargeUpdate {
    int rows = 500000;     // rows of the catalogue's czesci and of the package's czesci
    int deletes = 3000;    // package rows with version -1
    bool shuffled = false; // package rows in a random order instead of the manufacturer's table order
};

// Writes `dir`/baza11.db, a catalogue whose czesci holds `rows` parts (version 2), and
// `packageDatabase`, the package database for it. Both carry the whole schema.
void writeLargeDatabases(const std::string& dir, const std::string& packageDatabase, const LargeUpdate& size);

// As writeLargeDatabases, then packs the package database into `dir`/catalogue-update.zip.
std::string writeLargeUpdate(const std::string& dir, const LargeUpdate& size);

} // namespace demo
