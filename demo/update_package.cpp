/*
 * Builds update packages by filling a package database with keyed, versioned rows through
 * PackageTable, then packing it with libarchive into a ZIP through writeZip. writeSampleUpdate
 * derives a new device from the generated sample catalogue and writes its rows, three changed
 * parts and two deletions into a temporary baza11.db. It then adds JPEG pictures under files/.
 * writeLargeDatabases writes a catalogue and a package database of synthetic parts, and
 * writeLargeUpdate zips the package one. Temporary files live in a TempFolder that is removed when
 * it leaves scope, after the zip has been written.
 */
#include "update_package.h"

#include "database.h"
#include "generator.h"
#include "pictures.h"
#include "schema.h"

#include <archive.h>
#include <archive_entry.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace demo {

namespace {

// Lets unique_ptr free the writer on every exit, including when check throws.
struct WriterCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};

void check(archive* a, int rc, const std::string& what) {
    // libarchive status codes are ordered FATAL < FAILED < WARN < OK, so warnings pass and only
    // failures throw, carrying libarchive's message.
    if (rc < ARCHIVE_WARN)
        throw std::runtime_error("Cannot write " + what + ": " +
                                 (archive_error_string(a) ? archive_error_string(a) : "unknown error"));
}

void writeEntry(archive* a, const ZipEntry& e) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), e.name.c_str());
    // A fixed modification time, so the entry stamps do not depend on when the package was built.
    archive_entry_set_mtime(entry.get(), 1700000000, 0);
    switch (e.kind) {
    case ZipEntry::Kind::Folder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_set_perm(entry.get(), 0755);
        break;
    case ZipEntry::Kind::Symlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_perm(entry.get(), 0777);
        archive_entry_set_symlink_utf8(entry.get(), e.linkTarget.c_str());
        break;
    // A hard link is stored as a regular entry with a link target and zero size, so no data
    // follows its header.
    case ZipEntry::Kind::Hardlink:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_hardlink_utf8(entry.get(), e.linkTarget.c_str());
        archive_entry_set_size(entry.get(), 0);
        break;
    case ZipEntry::Kind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // The size must be known before the header is written. It is taken either from `data` or
        // from the file on disk at this moment.
        archive_entry_set_size(entry.get(), e.sourceFile.empty() ? la_int64_t(e.data.size())
                                                                 : la_int64_t(fs::file_size(e.sourceFile)));
        break;
    }
    check(a, archive_write_header(a, entry.get()), e.name);
    // Only regular files carry data after their header.
    if (e.kind != ZipEntry::Kind::File)
        return;
    if (e.sourceFile.empty()) {
        // Empty data produces a header-only, zero-length file. A negative write result is routed
        // through check so that the thrown message includes libarchive's error text.
        if (!e.data.empty() && archive_write_data(a, e.data.data(), e.data.size()) < 0)
            check(a, ARCHIVE_FATAL, e.name);
        return;
    }
    std::ifstream in(e.sourceFile, std::ios::binary);
    // Copies the file in 64 KiB chunks instead of loading a large database whole. The last partial
    // read ends the loop but still sets gcount, so those bytes are written first.
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        if (in.gcount() > 0 && archive_write_data(a, buffer.data(), size_t(in.gcount())) < 0)
            check(a, ARCHIVE_FATAL, e.name);
    }
}

std::string jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes at quality 85 into memory. A failed encode throws instead of storing an empty
    // picture.
    if (!image.save(&buffer, "JPG", 85))
        throw std::runtime_error("Cannot encode a picture of the sample update");
    return bytes.toStdString();
}

SqlValue textOrNull(const std::string& s) {
    // Empty optional texts are stored as NULL, not as ''.
    return s.empty() ? SqlValue::null() : SqlValue::text(s);
}
SqlValue num(std::int64_t v) {
    return SqlValue::integer(v);
}

// Inserts package rows into one table with the key and version given per row.
class PackageTable {
public:
    // The INSERT is prepared once per table and reused for every add.
    PackageTable(Database& db, const std::string& table, const std::vector<std::string>& columns)
        : stmt_(db, sql(table, columns)) {}
    // The caller's values must follow the constructor's column order. klucz and wer are appended
    // last to match the SQL built below.
    void add(SqlParams values, const std::string& key, std::int64_t version) {
        values.push_back(SqlValue::text(key));
        values.push_back(SqlValue::integer(version));
        stmt_.run(values);
    }

private:
    // For "opist" with {id_urzadzenia, tytul, opis}, this builds an INSERT over those three quoted
    // columns plus klucz and wer, with five ? markers.
    static std::string sql(const std::string& table, const std::vector<std::string>& columns) {
        std::string names, marks;
        for (const std::string& c : columns) {
            names += quoteIdentifier(c) + ",";
            marks += "?,";
        }
        return "INSERT INTO " + quoteIdentifier(table) + "(" + names + "klucz,wer) VALUES(" + marks + "?,?)";
    }
    Statement stmt_;
};

const std::vector<std::string>& partColumns() {
    static const std::vector<std::string> cols = {"id_czesci", "code",          "scode",     "description",
                                                  "price",     "id_producenci", "tech_data", "remarks",
                                                  "notes",     "photo"};
    return cols;
}

// The order matches partColumns. Cents become a decimal price (1999 becomes 19.99), and a missing
// price gives NULL. notes is always NULL.
SqlParams partValues(const Part& p) {
    return {num(p.id),
            SqlValue::text(p.code),
            textOrNull(p.scode),
            SqlValue::text(p.description),
            p.priceCents ? SqlValue::real(*p.priceCents / 100.0) : SqlValue::null(),
            num(p.producerId),
            textOrNull(p.techData),
            textOrNull(p.remarks),
            SqlValue::null(),
            textOrNull(p.photo)};
}

// The rows of a device that is new to the catalogue, keyed "<table>:new<n>".
void addDevice(Database& db, const Device& d) {
    // One counter serves every table of the device, so keys run urzadzenia:new1, opist:new2,
    // opist:new3 and so on. Each key is therefore unique within the package.
    int n = 0;
    auto key = [&n](const char* table) { return std::string(table) + ":new" + std::to_string(++n); };
    PackageTable urzadzenia(db, "urzadzenia", {"id_urzadzenia", "id_grupy", "description", "photo"});
    urzadzenia.add({num(d.id), num(d.groupId), SqlValue::text(d.description), textOrNull(d.photo)},
                   key("urzadzenia"), 1);
    PackageTable opist(db, "opist", {"id_urzadzenia", "tytul", "opis"});
    for (const auto& [title, body] : d.specs)
        opist.add({num(d.id), SqlValue::text(title), SqlValue::text(body)}, key("opist"), 1);
    PackageTable used(db, "czesci_urzadzenia", {"id_czesci", "id_urzadzenia"});
    // A part used at several positions gets only one czesci_urzadzenia row.
    std::vector<int> seen;
    for (const Position& pos : d.positions)
        if (std::find(seen.begin(), seen.end(), pos.partId) == seen.end()) {
            seen.push_back(pos.partId);
            used.add({num(pos.partId), num(d.id)}, key("czesci_urzadzenia"), 1);
        }
    PackageTable map(db, "schematy_map",
                     {"id_schematy", "id_czesci", "position", "cposition", "nr_rys", "x1", "y1", "x2", "y2",
                      "description"});
    // first[i] is read for every position, so firstMarks must return at least one entry per
    // position, in the order of d.positions.
    const std::vector<const Mark*> first = firstMarks(d);
    for (size_t i = 0; i < d.positions.size(); ++i) {
        const Position& pos = d.positions[i];
        const Rect r = first[i]->balloonRect();
        // The label is the decimal text of pos.number and cposition is the same number, so sorting
        // on cposition puts 9 before 10.
        map.add({num(d.id), num(pos.partId), SqlValue::text(std::to_string(pos.number)), num(pos.number),
                 num(pos.drawing), num(r.x1), num(r.y1), num(r.x2), num(r.y2),
                 SqlValue::text(pos.description)},
                key("schematy_map"), 1);
    }
    PackageTable schematy(db, "schematy", {"id_schematy", "file"});
    PackageTable poz(db, "schematy_poz",
                     {"id_schematy", "id_czesci", "position", "nr_rys", "x1", "y1", "x2", "y2"});
    // The drawing index k becomes nr_rys, and every row uses the device id as id_schematy.
    for (size_t k = 0; k < d.drawings.size(); ++k) {
        const Drawing& dr = d.drawings[k];
        schematy.add({num(d.id), SqlValue::text(dr.file)}, key("schematy"), 1);
        for (const Mark& m : dr.marks) {
            // m.position indexes d.positions. It is not the printed position number.
            const Position& pos = d.positions[size_t(m.position)];
            const Rect r = m.balloonRect();
            poz.add({num(d.id), num(pos.partId), SqlValue::text(std::to_string(pos.number)), num(int(k)),
                     num(r.x1), num(r.y1), num(r.x2), num(r.y2)},
                    key("schematy_poz"), 1);
        }
    }
}

// A fresh database with the whole schema; `tabele` lists the merged tables as in the catalogue.
std::unique_ptr<Database> freshDatabase(const std::string& file) {
    // Clears any earlier database and its journal, WAL and shm files so the schema is created in
    // an empty file. A missing file is not an error for fs::remove.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(file + suffix);
    auto db = std::make_unique<Database>(file);
    // Drops durability to speed up bulk inserts into a throwaway file.
    db->exec("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;");
    createSchema(*db);
    return db;
}

class TempFolder {
public:
    TempFolder() {
        // A random number keeps concurrent runs in separate folders. create_directories does not
        // fail if the folder already exists.
        path_ = fs::temp_directory_path() / ("demo-update-" + std::to_string(std::random_device()()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

void writeZip(const std::string& zipPath, const std::vector<ZipEntry>& entries) {
    std::unique_ptr<archive, WriterCloser> a(archive_write_new());
    check(a.get(), archive_write_set_format_zip(a.get()), zipPath);
    // A bare file name has an empty parent, so nothing is created for it.
    if (!fs::path(zipPath).parent_path().empty())
        fs::create_directories(fs::path(zipPath).parent_path());
    check(a.get(), archive_write_open_filename(a.get(), zipPath.c_str()), zipPath);
    for (const ZipEntry& e : entries)
        writeEntry(a.get(), e);
    // Close is checked too, because errors in the final write can surface only here.
    check(a.get(), archive_write_close(a.get()), zipPath);
}

SampleUpdateSummary writeSampleUpdate(const std::string& zipPath, const CatalogueSize& size) {
    // Rebuilt from the same sizes, so the ids match an installation generated with those sizes.
    const Catalogue cat = buildCatalogue(size);
    SampleUpdateSummary s;

    // The new device: the last device's design under a new model name, in the same group.
    Device d = cat.devices.back();
    // One past the device count, for example 17 when there are 16 devices.
    d.id = int(cat.devices.size()) + 1;
    d.model += " PLUS";
    // Keeps the text before the last occurrence of the old model name. For example, "Pump XR 200"
    // with model "XR 200" gives "Pump ", and the new description becomes "Pump XR 200 PLUS". If
    // the model name is absent, the whole description is kept.
    const std::string family = d.description.substr(0, d.description.rfind(cat.devices.back().model));
    d.description = family + d.model;
    std::string file = d.model;
    // Spaces become underscores and letters become lower case, so "XR 200 PLUS" gives
    // xr_200_plus.jpg and drawings xr_200_plus_1.jpg, xr_200_plus_2.jpg and so on.
    for (char& ch : file)
        ch = ch == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(ch)));
    d.photo = file + ".jpg";
    for (size_t k = 0; k < d.drawings.size(); ++k)
        d.drawings[k].file = file + "_" + std::to_string(k + 1) + ".jpg";
    s.newDevices = 1;
    s.newDeviceDescription = d.description;

    TempFolder temp;
    const std::string dbFile = (temp.path() / "baza11.db").string();
    {
        std::unique_ptr<Database> db = freshDatabase(dbFile);
        Transaction tx(*db);
        addDevice(*db, d);

        // Three priced parts with a newer version: new texts, and for the first a new price that the
        // catalogue keeps its own price against.
        PackageTable parts(*db, "czesci", partColumns());
        // Takes the first three parts in catalogue order that have a price and a category of 0 or
        // more. If fewer parts qualify, fewer are changed.
        for (const Part& p : cat.parts) {
            if (s.changedParts == 3)
                break;
            if (p.category < 0 || !p.priceCents)
                continue;
            Part changed = p;
            changed.description = p.description + " (improved)";
            changed.remarks = "Improved design, fits every earlier model.";
            if (s.changedParts == 0)
                changed.priceCents = *p.priceCents * 2;
            // Version 2 under the key "czesci:<id>", with the part's own id.
            parts.add(partValues(changed), "czesci:" + std::to_string(p.id), 2);
            s.changedPartCodes.push_back(p.code);
            ++s.changedParts;
        }

        // Two description rows of the first device withdrawn.
        PackageTable opist(*db, "opist", {"id_urzadzenia", "tytul", "opis"});
        for (int k = 1; k <= 2; ++k) {
            // Version -1 marks a deletion. Only the device id is filled, and the rows use keys
            // opist:1 and opist:2.
            opist.add({num(cat.devices.front().id), SqlValue::null(), SqlValue::null()},
                      "opist:" + std::to_string(k), -1);
            ++s.deletedRows;
        }
        tx.commit();
    }

    // Must come before the pictures below are rendered and encoded.
    ensureGuiApplication();
    std::vector<ZipEntry> entries;
    // The database is read from disk while writeZip runs, so the temp folder must live until then,
    // which it does until the return.
    entries.push_back({"baza11.db", ZipEntry::Kind::File, {}, dbFile, {}});
    // Each folder entry precedes the files stored in it.
    entries.push_back({"files/", ZipEntry::Kind::Folder, {}, {}, {}});
    entries.push_back({"files/graf/", ZipEntry::Kind::Folder, {}, {}, {}});
    entries.push_back({"files/graf/" + d.photo, ZipEntry::Kind::File, jpeg(renderDevicePhoto(d)), {}, {}});
    entries.push_back({"files/schemat/", ZipEntry::Kind::Folder, {}, {}, {}});
    for (size_t k = 0; k < d.drawings.size(); ++k)
        entries.push_back({"files/schemat/" + d.drawings[k].file,
                           ZipEntry::Kind::File,
                           jpeg(renderDrawing(d, int(k))),
                           {},
                           {}});
    // One photo plus one picture per drawing.
    s.pictures = 1 + int(d.drawings.size());
    writeZip(zipPath, entries);
    return s;
}

void writeLargeDatabases(const std::string& dir, const std::string& packageDatabase,
                         const LargeUpdate& size) {
    fs::create_directories(dir);
    const int n = size.rows;
    // For example, n = 9 gives third = 3, existing = 6 and fresh = 3.
    const int third = n / 3;
    const int halfDeletes = size.deletes / 2;
    auto part = [](int i, int variant) {
        Part p;
        p.id = i;
        p.code = "VT-" + std::to_string(1000000 + i);
        p.description = (variant ? "Revised spare part no. " : "Spare part no. ") + std::to_string(i);
        // For example, i = 1 with variant 0 gives 100 + 7 = 107 cents.
        p.priceCents = 100 + (i * 7 + variant * 13) % 90000;
        p.producerId = i % 40 + 1;
        p.techData = "Size 10x20x" + std::to_string(i % 97);
        p.remarks = variant ? "Revised" : "";
        p.photo = p.code + ".jpg";
        return p;
    };

    {
        std::unique_ptr<Database> db = freshDatabase((fs::path(dir) / "baza11.db").string());
        Transaction tx(*db);
        PackageTable parts(*db, "czesci", partColumns());
        for (int i = 1; i <= n; ++i)
            parts.add(partValues(part(i, 0)), "czesci:" + std::to_string(i), 2);
        tx.commit();
    }

    // The package rows: the first two thirds of the catalogue's rows, alternately newer and older or
    // equal, some of the older ones deleted; then the new rows, among them deletes of keys the
    // catalogue does not hold.
    struct Row {
        int id;
        std::string key;
        int version;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(n));
    const int existing = n - third;
    // Spreads the deletes over the odd ids. For example, existing = 6 and halfDeletes = 1 give
    // max(1, 3) = 3. Then id 1, where 1/2 = 0, is deleted, and the limit stops any more.
    const int deleteEvery = halfDeletes > 0 ? std::max(1, (existing / 2) / halfDeletes) : 1;
    int deleted = 0;
    for (int id = 1; id <= existing; ++id) {
        // Even ids get version 3, newer than the catalogue's 2. Odd ids alternate: 1 gives 1, 3
        // gives 2, 5 gives 1. These are older or equal.
        int version = id % 2 == 0 ? 3 : 1 + (id / 2) % 2;
        if (id % 2 == 1 && deleted < halfDeletes && (id / 2) % deleteEvery == 0) {
            version = -1;
            ++deleted;
        }
        rows.push_back({id, "czesci:" + std::to_string(id), version});
    }
    // Deletes not placed among existing rows go to new rows under keys "czesci:gone-<g>", which
    // the catalogue never holds.
    const int gone = size.deletes - deleted;
    const int fresh = n - existing;
    // For example, fresh = 3 and gone = 1 give goneEvery = 3, so only k = 0 becomes a delete.
    const int goneEvery = gone > 0 ? std::max(1, fresh / gone) : 1;
    for (int k = 0, g = 0; k < fresh; ++k) {
        const int id = n + 1 + k;
        if (g < gone && k % goneEvery == 0)
            rows.push_back({id, "czesci:gone-" + std::to_string(g++), -1});
        else
            rows.push_back({id, "czesci:" + std::to_string(id), 1});
    }
    if (size.shuffled) {
        // Seeding with CatalogueSeed makes the shuffle repeat identically between runs.
        Rng rng(CatalogueSeed);
        for (size_t k = rows.size() - 1; k > 0; --k)
            std::swap(rows[k], rows[size_t(rng.range(0, int(k)))]);
    }

    std::unique_ptr<Database> db = freshDatabase(packageDatabase);
    Transaction tx(*db);
    PackageTable parts(*db, "czesci", partColumns());
    for (const Row& r : rows)
        parts.add(partValues(part(r.id, 1)), r.key, r.version);
    tx.commit();
}

std::string writeLargeUpdate(const std::string& dir, const LargeUpdate& size) {
    TempFolder temp;
    // The package database lives in the temp folder, and only its zipped copy remains in `dir`
    // after the return.
    const std::string packageDb = (temp.path() / "baza11.db").string();
    writeLargeDatabases(dir, packageDb, size);
    const std::string zip = (fs::path(dir) / "catalogue-update.zip").string();
    writeZip(zip, {{"baza11.db", ZipEntry::Kind::File, {}, packageDb, {}}});
    return zip;
}

} // namespace demo
