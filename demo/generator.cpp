#include "generator.h"

#include "contact_settings.h"
#include "database.h"
#include "pictures.h"
#include "report_templates.h"
#include "schema.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace demo {

namespace {

QString qpath(const fs::path& p) {
    return QString::fromStdString(p.string());
}

void saveImage(const QImage& img, const fs::path& file, const char* format) {
    if (!img.save(qpath(file), format, format[0] == 'J' ? 85 : -1))
        throw std::runtime_error("Cannot write picture " + file.string());
}

// Inserts rows into one catalogue table; every row gets its merge key "<table>:<n>" and version 1.
class Inserter {
public:
    Inserter(Database& db, const std::string& table, const std::vector<std::string>& columns)
        : table_(table), stmt_(db, sql(table, columns)) {}

    void add(SqlParams values) {
        values.push_back(SqlValue::text(table_ + ":" + std::to_string(++count_)));
        values.push_back(SqlValue::integer(1));
        stmt_.run(values);
    }
    int count() const { return count_; }

private:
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

    std::string table_;
    Statement stmt_;
    int count_ = 0;
};

SqlValue textOrNull(const std::string& s) {
    return s.empty() ? SqlValue::null() : SqlValue::text(s);
}
SqlValue num(std::int64_t v) {
    return SqlValue::integer(v);
}

} // namespace

void ensureGuiApplication() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (!qobject_cast<QGuiApplication*>(app))
            throw std::runtime_error("pictures need a QGuiApplication");
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "demo-gen";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: the pictures of later calls use it too.
    new QGuiApplication(argc, argv);
}

void makeFolders(const std::string& dir) {
    const fs::path root(dir);
    for (const char* sub : {"graf", "cphoto", "schemat", "rir", "reps", "temp"})
        fs::create_directories(root / sub);
}

void writeVersionFile(const std::string& dir) {
    std::ofstream out(fs::path(dir) / "ver.dat", std::ios::binary | std::ios::trunc);
    out << "1.1\r\n";
    if (!out)
        throw std::runtime_error("Cannot write " + (fs::path(dir) / "ver.dat").string());
}

void writeDatabase(const Catalogue& cat, const std::string& file) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(file + suffix);
    Database db(file);
    db.exec("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;");
    createSchema(db);

    Transaction tx(db);
    Inserter producenci(db, "producenci", {"id_producenci", "description"});
    for (const Producer& p : cat.producers)
        producenci.add({num(p.id), SqlValue::text(p.name)});

    Inserter grupy(db, "grupy", {"id_grupy", "id_pot", "description"});
    Inserter grupyO(db, "grupy_o", {"id_grupy", "id_pot"});
    for (const Group& g : cat.groups)
        grupy.add({num(g.id), num(g.parent), SqlValue::text(g.description)});
    for (const Group& g : cat.groups)
        for (int sub : cat.subtree(g.id))
            grupyO.add({num(g.id), num(sub)});

    Inserter czesci(db, "czesci",
                    {"id_czesci", "code", "scode", "description", "price", "id_producenci", "tech_data",
                     "remarks", "notes", "photo"});
    for (const Part& p : cat.parts)
        czesci.add({num(p.id), SqlValue::text(p.code), textOrNull(p.scode), SqlValue::text(p.description),
                    p.priceCents ? SqlValue::real(*p.priceCents / 100.0) : SqlValue::null(),
                    num(p.producerId), textOrNull(p.techData), textOrNull(p.remarks), SqlValue::null(),
                    textOrNull(p.photo)});

    Inserter urzadzenia(db, "urzadzenia", {"id_urzadzenia", "id_grupy", "description", "photo"});
    Inserter opist(db, "opist", {"id_urzadzenia", "tytul", "opis"});
    Inserter czesciUrz(db, "czesci_urzadzenia", {"id_czesci", "id_urzadzenia"});
    Inserter schematy(db, "schematy", {"id_schematy", "file"});
    Inserter map(db, "schematy_map",
                 {"id_schematy", "id_czesci", "position", "cposition", "nr_rys", "x1", "y1", "x2", "y2",
                  "description"});
    Inserter poz(db, "schematy_poz",
                 {"id_schematy", "id_czesci", "position", "nr_rys", "x1", "y1", "x2", "y2"});
    std::vector<char> seen(cat.parts.size() + 1, 0);
    for (const Device& d : cat.devices) {
        urzadzenia.add({num(d.id), num(d.groupId), SqlValue::text(d.description), textOrNull(d.photo)});
        for (const auto& [title, body] : d.specs)
            opist.add({num(d.id), SqlValue::text(title), SqlValue::text(body)});
        for (const Position& pos : d.positions) {
            if (!seen[size_t(pos.partId)]) {
                seen[size_t(pos.partId)] = 1;
                czesciUrz.add({num(pos.partId), num(d.id)});
            }
        }
        for (const Position& pos : d.positions)
            seen[size_t(pos.partId)] = 0;

        // The position's own row carries the rectangle of its first balloon.
        std::vector<const Mark*> first(d.positions.size(), nullptr);
        for (const Drawing& dr : d.drawings)
            for (const Mark& m : dr.marks)
                if (!first[size_t(m.position)])
                    first[size_t(m.position)] = &m;
        for (size_t i = 0; i < d.positions.size(); ++i) {
            const Position& pos = d.positions[i];
            const Rect r = first[i]->balloonRect();
            map.add({num(d.id), num(pos.partId), SqlValue::text(std::to_string(pos.number)), num(pos.number),
                     num(pos.drawing), num(r.x1), num(r.y1), num(r.x2), num(r.y2),
                     SqlValue::text(pos.description)});
        }
        for (size_t n = 0; n < d.drawings.size(); ++n) {
            const Drawing& dr = d.drawings[n];
            schematy.add({num(d.id), SqlValue::text(dr.file)});
            for (const Mark& m : dr.marks) {
                const Position& pos = d.positions[size_t(m.position)];
                const Rect r = m.balloonRect();
                poz.add({num(d.id), num(pos.partId), SqlValue::text(std::to_string(pos.number)), num(int(n)),
                         num(r.x1), num(r.y1), num(r.x2), num(r.y2)});
            }
        }
    }
    tx.commit();
}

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
    for (const Device& d : cat.devices)
        for (size_t i = 0; i < d.drawings.size(); ++i, ++n)
            saveImage(renderDrawing(d, int(i)), fs::path(dir) / "schemat" / d.drawings[i].file, "JPG");
    return n;
}

Summary generate(const Options& options) {
    if (options.outDir.empty())
        throw std::invalid_argument("no output folder given");
    const Catalogue cat = buildCatalogue({options.parts, options.devices});
    const std::string& dir = options.outDir;

    makeFolders(dir);
    writeDatabase(cat, (fs::path(dir) / "baza11.db").string());
    writeVersionFile(dir);
    writeContactSettings(dir);

    Summary s;
    if (options.pictures) {
        ensureGuiApplication();
        s.pictures += writeStartPicture(dir);
        s.pictures += writeNoPhotoPicture(dir);
        s.pictures += writeDevicePhotos(cat, dir);
        s.pictures += writePartPhotos(cat, dir);
        s.pictures += writeDrawings(cat, dir);
        writeReportTemplates(dir);
    }

    s.groups = int(cat.groups.size());
    s.devices = int(cat.devices.size());
    s.parts = int(cat.parts.size());
    s.producers = int(cat.producers.size());
    for (const Device& d : cat.devices) {
        s.drawings += int(d.drawings.size());
        s.positions += int(d.positions.size());
        for (const Drawing& dr : d.drawings)
            s.rectangles += int(dr.marks.size());
    }
    s.partWithoutProducer = cat.partWithoutProducer;
    return s;
}

} // namespace demo
