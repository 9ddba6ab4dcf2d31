/*
 * Builds the program folder from a generated catalogue: generate() streams the base rows and then
 * one device at a time into a CatalogueWriter, which fills baza11.db through one Inserter per
 * table inside a single transaction. Once the database is closed it writes ver.dat and the contact
 * settings. When pictures are wanted, it keeps the devices in memory and renders the start banner,
 * the placeholder photo, the device and part photos, the drawings and the report templates. Every
 * picture function returns how many files it wrote, and generate() adds these counts to the
 * Summary.
 */
#include "generator.h"

#include "contact_settings.h"
#include "database.h"
#include "pictures.h"
#include "report_templates.h"
#include "schema.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace demo {

namespace {

// QString::fromStdString reads the narrow path string as UTF-8.
QString qpath(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// A format starting with 'J' (the "JPG" used here) is saved at quality 85. Every other format gets
// Qt's default quality, -1. A failed save becomes an exception that names the file.
void saveImage(const QImage& img, const fs::path& file, const char* format) {
    if (!img.save(qpath(file), format, format[0] == 'J' ? 85 : -1))
        throw std::runtime_error("Cannot write picture " + file.string());
}

// One value of a row to insert; a text is bound without a copy, so it must outlive the insert.
struct Cell {
    // kind defaults to Null, so Cell{} binds SQL NULL. bind() reads only the field that matches
    // kind.
    enum class Kind { Null, Integer, Real, Text } kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;
};

Cell num(std::int64_t v) {
    return {Cell::Kind::Integer, v, 0, {}};
}
Cell real(double v) {
    return {Cell::Kind::Real, 0, v, {}};
}
Cell text(std::string_view v) {
    return {Cell::Kind::Text, 0, 0, v};
}
// An empty text is stored as NULL, never as an empty string; for example, a part without a photo
// gets a NULL photo column.
Cell textOrNull(std::string_view v) {
    return v.empty() ? Cell{} : text(v);
}

// Inserts rows into one catalogue table; every row gets its merge key "<table>:<n>" and version 1.
class Inserter {
public:
    // key_ starts as "<table>:" and keyPrefix_ keeps its length, so add() can cut the key back to
    // the prefix before appending the next row number. The statement is prepared here, so the
    // table must already exist.
    Inserter(Database& db, const std::string& table, const std::vector<std::string>& columns)
        : db_(db), key_(table + ":"), keyPrefix_(key_.size()), stmt_(db, sql(table, columns)) {}

    // Cells bind to ?1..?n in the order given, and this order must match the column list given to
    // the constructor. The key and the version take the two parameters after them.
    void add(std::initializer_list<Cell> cells) {
        sqlite3_stmt* const h = stmt_.handle();
        int n = 0;
        for (const Cell& c : cells)
            bind(h, ++n, c);
        // For table "czesci" the prefix is 7 characters, so the third row gets "czesci:3". The key
        // is bound without a copy. This holds because key_ does not change again until the next
        // add(), after step and reset have finished.
        key_.resize(keyPrefix_);
        key_ += std::to_string(++count_);
        bind(h, ++n, text(key_));
        bind(h, ++n, num(1));
        const int rc = sqlite3_step(h);
        // The reset comes before the check, so the statement can be used again even after a failed
        // row. The bindings stay until the next add() overwrites them.
        sqlite3_reset(h);
        if (rc != SQLITE_DONE)
            throw DbError("Cannot insert into " + key_.substr(0, keyPrefix_ - 1) + ": " +
                          sqlite3_errmsg(db_.handle()));
    }
    int count() const { return count_; }

private:
    static void bind(sqlite3_stmt* h, int n, const Cell& c) {
        switch (c.kind) {
        case Cell::Kind::Null:
            sqlite3_bind_null(h, n);
            break;
        case Cell::Kind::Integer:
            sqlite3_bind_int64(h, n, c.integer);
            break;
        case Cell::Kind::Real:
            sqlite3_bind_double(h, n, c.real);
            break;
        case Cell::Kind::Text:
            // With SQLITE_STATIC, SQLite reads the caller's bytes in place, so the viewed text
            // must stay valid until the step that uses it.
            sqlite3_bind_text(h, n, c.text.data(), int(c.text.size()), SQLITE_STATIC);
            break;
        }
    }

    // For example, producenci with id_producenci and description gives INSERT INTO
    // producenci(id_producenci,description,klucz,wer) VALUES(?1,?2,?3,?4), with every name passed
    // through quoteIdentifier.
    static std::string sql(const std::string& table, const std::vector<std::string>& columns) {
        std::string names, marks;
        int n = 0;
        for (const std::string& c : columns) {
            names += quoteIdentifier(c) + ",";
            marks += "?" + std::to_string(++n) + ",";
        }
        return "INSERT INTO " + quoteIdentifier(table) + "(" + names + "klucz,wer) VALUES(" + marks + "?" +
               std::to_string(n + 1) + ",?" + std::to_string(n + 2) + ")";
    }

    Database& db_;
    std::string key_;
    size_t keyPrefix_;
    Statement stmt_;
    int count_ = 0;
};

// Writes the catalogue database in one transaction: the tables, the rows of producers, groups and parts,
// then the rows of one device after the other, and at the end the indexes, which SQLite builds faster
// over rows already there than row by row.
class CatalogueWriter {
public:
    // freshFile() runs before db_ is constructed, so an old database and its side files are
    // already gone when the file opens. seen_ is indexed by part id and so covers ids 0 to parts.
    CatalogueWriter(const std::string& file, size_t parts)
        : db_(freshFile(file), true), seen_(parts + 1, 0) {}

    // Writes producers, groups and parts. grupy_o gets one row that pairs each group with every id
    // cat.subtree() returns for it.
    void writeBase(const Catalogue& cat) {
        for (const Producer& p : cat.producers)
            producenci_.add({num(p.id), text(p.name)});
        for (const Group& g : cat.groups)
            grupy_.add({num(g.id), num(g.parent), text(g.description)});
        for (const Group& g : cat.groups)
            for (int sub : cat.subtree(g.id))
                grupyO_.add({num(g.id), num(sub)});
        // A price of 1999 cents is stored as 19.99, and a part without a price gets NULL. The
        // notes column is always NULL.
        for (const Part& p : cat.parts)
            czesci_.add({num(p.id), text(p.code), textOrNull(p.scode), text(p.description),
                         p.priceCents ? real(*p.priceCents / 100.0) : Cell{}, num(p.producerId),
                         textOrNull(p.techData), textOrNull(p.remarks), Cell{}, textOrNull(p.photo)});
    }

    void writeDevice(const Device& d) {
        urzadzenia_.add({num(d.id), num(d.groupId), text(d.description), textOrNull(d.photo)});
        for (const auto& [title, body] : d.specs)
            opist_.add({num(d.id), text(title), text(body)});
        // czesci_urzadzenia lists each part of the device once, even when several positions use
        // it; seen_ marks the parts already listed.
        for (const Position& pos : d.positions) {
            if (!seen_[size_t(pos.partId)]) {
                seen_[size_t(pos.partId)] = 1;
                czesciUrz_.add({num(pos.partId), num(d.id)});
            }
        }
        // Only the flags this device set are cleared, so the next device starts with every flag at
        // zero without walking the whole vector.
        for (const Position& pos : d.positions)
            seen_[size_t(pos.partId)] = 0;

        // The position's own row carries the rectangle of its first balloon.
        const std::vector<const Mark*> first = firstMarks(d);
        for (size_t i = 0; i < d.positions.size(); ++i) {
            const Position& pos = d.positions[i];
            const Rect r = first[i]->balloonRect();
            // The number is stored twice, as text in position and as an integer in cposition.
            // nr_rys comes from the position's own drawing.
            map_.add({num(d.id), num(pos.partId), text(std::to_string(pos.number)), num(pos.number),
                      num(pos.drawing), num(r.x1), num(r.y1), num(r.x2), num(r.y2), text(pos.description)});
        }
        for (size_t n = 0; n < d.drawings.size(); ++n) {
            const Drawing& dr = d.drawings[n];
            // The drawing row takes the device id as id_schematy, so all sheets of one device
            // share that id and differ only in file.
            schematy_.add({num(d.id), text(dr.file)});
            for (const Mark& m : dr.marks) {
                const Position& pos = d.positions[size_t(m.position)];
                const Rect r = m.balloonRect();
                // Here nr_rys is the sheet's index within the device, counted from 0.
                poz_.add({num(d.id), num(pos.partId), text(std::to_string(pos.number)), num(int(n)),
                          num(r.x1), num(r.y1), num(r.x2), num(r.y2)});
            }
        }
    }

    // The indexes are built only after every row is in, and then the single transaction commits. A
    // writer destroyed without finish() never reaches this commit.
    void finish() {
        createIndexes(db_);
        tx_.commit();
    }

private:
    // The file name, with any database of that name and its side files removed.
    static const std::string& freshFile(const std::string& file) {
        // fs::remove returns false instead of throwing when a file does not exist. The suffixes
        // are SQLite's rollback journal, WAL and shared-memory files.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            fs::remove(file + suffix);
        return file;
    }
    // No sync and the journal in memory: a database that is not complete is written anew anyway. The
    // indexes of a large catalogue are sorted in a generous page cache, by up to four threads.
    static bool prepare(Database& db) {
        // A negative cache_size counts KiB, so -262144 asks for 256 MiB of page cache.
        db.exec("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; PRAGMA cache_size=-262144; "
                "PRAGMA threads=4;");
        createTables(db);
        return true;
    }

    Database db_;
    bool tablesMade_ = prepare(db_);
    Transaction tx_{db_};
    Inserter producenci_{db_, "producenci", {"id_producenci", "description"}};
    Inserter grupy_{db_, "grupy", {"id_grupy", "id_pot", "description"}};
    Inserter grupyO_{db_, "grupy_o", {"id_grupy", "id_pot"}};
    Inserter czesci_{db_,
                     "czesci",
                     {"id_czesci", "code", "scode", "description", "price", "id_producenci", "tech_data",
                      "remarks", "notes", "photo"}};
    Inserter urzadzenia_{db_, "urzadzenia", {"id_urzadzenia", "id_grupy", "description", "photo"}};
    Inserter opist_{db_, "opist", {"id_urzadzenia", "tytul", "opis"}};
    Inserter czesciUrz_{db_, "czesci_urzadzenia", {"id_czesci", "id_urzadzenia"}};
    Inserter schematy_{db_, "schematy", {"id_schematy", "file"}};
    Inserter map_{db_,
                  "schematy_map",
                  {"id_schematy", "id_czesci", "position", "cposition", "nr_rys", "x1", "y1", "x2", "y2",
                   "description"}};
    Inserter poz_{
        db_, "schematy_poz", {"id_schematy", "id_czesci", "position", "nr_rys", "x1", "y1", "x2", "y2"}};
    // Parts already listed for the device being written.
    std::vector<char> seen_;
};

} // namespace

// When an application object already exists and is a QGuiApplication, nothing is done.
void ensureGuiApplication() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (!qobject_cast<QGuiApplication*>(app))
            throw std::runtime_error("pictures need a QGuiApplication");
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because QGuiApplication keeps references to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "demo-gen";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: the pictures of later calls use it too.
    new QGuiApplication(argc, argv);
}

// create_directories also makes dir and any missing parents, and leaves folders that already exist
// alone.
void makeFolders(const std::string& dir) {
    const fs::path root(dir);
    for (const char* sub : {"graf", "cphoto", "schemat", "rir", "reps", "temp"})
        fs::create_directories(root / sub);
}

void writeVersionFile(const std::string& dir) {
    // Binary mode keeps the "\r\n" exactly as written on every platform, and trunc replaces an
    // older file.
    std::ofstream out(fs::path(dir) / "ver.dat", std::ios::binary | std::ios::trunc);
    out << "1.1\r\n";
    // The check comes after the write, so a failed open and a failed write both throw.
    if (!out)
        throw std::runtime_error("Cannot write " + (fs::path(dir) / "ver.dat").string());
}

// Follows the same order of writes as generate(), for a catalogue whose devices are all held in
// memory.
void writeDatabase(const Catalogue& cat, const std::string& file) {
    CatalogueWriter writer(file, cat.parts.size());
    writer.writeBase(cat);
    for (const Device& d : cat.devices)
        writer.writeDevice(d);
    writer.finish();
}

// Each picture function returns the number of image files it wrote.
int writeStartPicture(const std::string& dir) {
    saveImage(renderStartPicture(), fs::path(dir) / "graf" / "start2008_2009.bmp", "BMP");
    return 1;
}

int writeNoPhotoPicture(const std::string& dir) {
    saveImage(renderNoPhoto(), fs::path(dir) / "graf" / "no photo.jpg", "JPG");
    return 1;
}

int writeDevicePhotos(const Catalogue& cat, const std::string& dir) {
    int n = 0;
    for (const Device& d : cat.devices)
        if (!d.photo.empty()) {
            saveImage(renderDevicePhoto(d), fs::path(dir) / "graf" / d.photo, "JPG");
            ++n;
        }
    return n;
}

int writePartPhotos(const Catalogue& cat, const std::string& dir) {
    int n = 0;
    for (const Part& p : cat.parts)
        if (!p.photo.empty()) {
            saveImage(renderPartPhoto(p), fs::path(dir) / "cphoto" / p.photo, "JPG");
            ++n;
        }
    return n;
}

int writeDrawings(const Catalogue& cat, const std::string& dir) {
    int n = 0;
    // n counts every sheet of every device; each sheet is saved in schemat under its drawing's
    // file name.
    for (const Device& d : cat.devices)
        for (size_t i = 0; i < d.drawings.size(); ++i, ++n)
            saveImage(renderDrawing(d, int(i)), fs::path(dir) / "schemat" / d.drawings[i].file, "JPG");
    return n;
}

Summary generate(const Options& options) {
    if (options.outDir.empty())
        throw std::invalid_argument("no output folder given");
    // The devices are written one at a time and kept only for their pictures, so that a catalogue of a
    // million devices fits in memory.
    CatalogueStream stream({options.parts, options.devices});
    Catalogue& cat = stream.catalogue();
    const std::string& dir = options.outDir;

    // The folders come first, so the database and the pictures have somewhere to go.
    makeFolders(dir);
    Summary s;
    {
        // The writer lives only inside this block, so the database is finished and closed before
        // any other file is written.
        CatalogueWriter writer((fs::path(dir) / "baza11.db").string(), cat.parts.size());
        writer.writeBase(cat);
        // One Device object serves every turn of the loop. With pictures off nothing is kept, so
        // only the current device stays in memory.
        for (Device d; stream.nextDevice(d);) {
            writer.writeDevice(d);
            ++s.devices;
            s.drawings += int(d.drawings.size());
            s.positions += int(d.positions.size());
            for (const Drawing& dr : d.drawings)
                s.rectangles += int(dr.marks.size());
            if (options.pictures)
                cat.devices.push_back(std::move(d));
        }
        writer.finish();
    }
    writeVersionFile(dir);
    writeContactSettings(dir);

    if (options.pictures) {
        // When main has already made a QGuiApplication, this call does nothing.
        ensureGuiApplication();
        s.pictures += writeStartPicture(dir);
        s.pictures += writeNoPhotoPicture(dir);
        s.pictures += writeDevicePhotos(cat, dir);
        s.pictures += writePartPhotos(cat, dir);
        s.pictures += writeDrawings(cat, dir);
        writeReportTemplates(dir);
    }

    // The group, part and producer counts come from the catalogue itself rather than from the loop
    // above.
    s.groups = int(cat.groups.size());
    s.parts = int(cat.parts.size());
    s.producers = int(cat.producers.size());
    s.partWithoutProducer = cat.partWithoutProducer;
    return s;
}

} // namespace demo
