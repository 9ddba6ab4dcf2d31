// Consistency of the generated installations: the sample installation (with pictures) and a larger
// catalogue of the kind the benchmarks use (database only). Each is generated once per test program.
#include "database.h"
#include "generator.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A generated installation. The QTemporaryDir owns the folder named in dir and removes it when
// destroyed, so the folder lives exactly as long as this struct. summary keeps what demo::generate
// returned, which some tests compare against the database.
struct Installation {
    std::unique_ptr<QTemporaryDir> tmp;
    std::string dir;
    demo::Summary summary;
};

// Every table of a database, row by row in storage order, each value with its storage class.
std::vector<std::string> dumpDatabase(const std::string& file) {
    Database db(file);
    std::vector<std::string> out;
    std::vector<std::string> tables;
    {
        // Ordering by type and then name gives the same order in every run, which the row-by-row
        // comparison in TwoRunsGiveIdenticalDatabases depends on. Index entries are collected too
        // and skipped below.
        Statement st(db, "select name, sql from sqlite_master order by type, name");
        while (st.step()) {
            out.push_back("schema " + st.columnText(0) + " " + st.columnText(1));
            tables.push_back(st.columnText(0));
        }
    }
    for (const std::string& t : tables) {
        if (!db.tableExists(t))
            continue; // an index
        // Rows are read in rowid order, so two databases compare equal only when their rows were
        // also stored in the same order, not merely with the same contents. quoteIdentifier keeps
        // the table name valid SQL whatever it contains.
        Statement st(db, "select * from " + quoteIdentifier(t) + " order by rowid");
        while (st.step()) {
            std::string row = t;
            for (int c = 0; c < st.columnCount(); ++c)
                row += "|" + std::to_string(sqlite3_column_type(st.handle(), c)) + ":" + st.columnText(c);
            out.push_back(row);
        }
    }
    return out;
}

// Relative path and content of every file below a folder, sorted.
std::map<std::string, std::string> filesBelow(const std::string& dir) {
    std::map<std::string, std::string> out;
    // The result is a std::map, so its order is sorted by relative path and does not depend on the
    // order in which the directory iterator visits entries.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // generic_string uses forward slashes on every platform, so keys look the same on Windows
        // and elsewhere.
        const std::string rel = fs::relative(e.path(), dir).generic_string();
        if (e.is_regular_file()) {
            // Binary mode keeps the bytes unchanged, with no newline translation, so the contents
            // compare exactly.
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            out[rel] = ss.str();
        } else {
            // Folders get a key ending in a slash with empty content, so an empty folder present
            // in one tree and missing in the other still makes the key lists differ.
            out[rel + "/"] = "";
        }
    }
    return out;
}

// Generates an installation into a fresh temporary folder. It throws std::runtime_error if the
// folder cannot be created, and any exception from demo::generate propagates to the caller. The
// unique_ptr moves out with the struct, so the folder stays alive after this function returns.
Installation makeInstallation(int parts, int devices, bool pictures) {
    Installation inst;
    inst.tmp = std::make_unique<QTemporaryDir>();
    if (!inst.tmp->isValid())
        throw std::runtime_error("no temporary folder");
    inst.dir = inst.tmp->path().toStdString();
    demo::Options opt;
    opt.outDir = inst.dir;
    opt.parts = parts;
    opt.devices = devices;
    opt.pictures = pictures;
    inst.summary = demo::generate(opt);
    return inst;
}

std::string dbOf(const Installation& inst) {
    // The database file name that the generator writes into the installation folder.
    return (fs::path(inst.dir) / "baza11.db").string();
}

// Rows of a query as vectors of texts.
std::vector<std::vector<std::string>> rows(Database& db, const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    Statement st(db, sql);
    while (st.step()) {
        std::vector<std::string> r;
        for (int c = 0; c < st.columnCount(); ++c)
            r.push_back(st.columnText(c));
        out.push_back(std::move(r));
    }
    return out;
}

// Returns the first column of the first row, or an empty string when the query gives no rows. A
// count compared with "0" therefore fails with a readable message instead of indexing an empty
// vector.
std::string scalar(Database& db, const std::string& sql) {
    auto r = rows(db, sql);
    return r.empty() || r[0].empty() ? std::string() : r[0][0];
}

struct Kind {
    const char* name;
    int parts;
    int devices;
    bool pictures;
};

// One entry per kind of installation. name labels the test instances and also keys the cache of
// generated installations.
const Kind kKinds[] = {
    {"Sample", 360, 16, true},
    {"Large", 6000, 400, false},
};

// Cache shared by every CatalogueConsistency test. As a function-local static it starts empty,
// fills on the first test of each kind and lasts until TearDownTestSuite clears it, so each kind
// is generated only once.
std::map<std::string, Installation>& installations() {
    static std::map<std::string, Installation> m;
    return m;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Database consistency, for both kinds of installation.

class CatalogueConsistency : public ::testing::TestWithParam<Kind> {
protected:
    // Clearing destroys the installations and with them their temporary folders.
    static void TearDownTestSuite() { installations().clear(); }

    // Finds the installation for this test's parameter and generates it on first use. The returned
    // reference stays valid across later insertions because std::map never moves its existing
    // nodes.
    const Installation& inst() {
        auto& m = installations();
        auto it = m.find(GetParam().name);
        if (it == m.end())
            it = m.emplace(GetParam().name,
                           makeInstallation(GetParam().parts, GetParam().devices, GetParam().pictures))
                     .first;
        return it->second;
    }
    // Opened lazily. gtest creates a new fixture object for every test, so each test gets its own
    // connection to the shared, cached database file.
    Database& db() {
        if (!db_)
            db_ = std::make_unique<Database>(dbOf(inst()));
        return *db_;
    }

private:
    std::unique_ptr<Database> db_;
};

TEST_P(CatalogueConsistency, EveryRectangleBelongsToAPositionRowOfTheSamePart) {
    auto orphans = rows(
        db(),
        "select p.id_schematy, p.position from schematy_poz p where not exists "
        "(select 1 from schematy_map m where m.id_schematy = p.id_schematy and m.position = p.position)");
    // The streamed message is evaluated only when the expectation fails, that is only when orphans
    // is not empty, so orphans[0] is never read from an empty vector. The same holds for the later
    // messages that index bad and rects.
    EXPECT_TRUE(orphans.empty()) << "first: device " << orphans[0][0] << " position " << orphans[0][1];
    // A matching position row must also name the same part as the rectangle.
    EXPECT_EQ(
        scalar(db(),
               "select count(*) from schematy_poz p join schematy_map m on m.id_schematy = p.id_schematy "
               "and m.position = p.position where m.id_czesci <> p.id_czesci"),
        "0");
    // One position row per label, so that a rectangle's hint is unambiguous.
    EXPECT_EQ(scalar(db(), "select count(*) from (select 1 from schematy_map group by id_schematy, position "
                           "having count(*) > 1)"),
              "0");
    // cposition must equal position read as an integer, and position must equal cposition written
    // as text. A position of '07' against a cposition of 7 therefore counts, because 7 cast to
    // text is '7'.
    EXPECT_EQ(scalar(db(), "select count(*) from schematy_map where cast(position as integer) <> cposition "
                           "or cast(cposition as text) <> position"),
              "0");
}

TEST_P(CatalogueConsistency, DrawingIndexesNameExistingDrawings) {
    // nr_rys is used as a zero-based index into the device's drawings, so it must run from 0 to
    // the device's schematy count minus one. The third column carries that count for the failure
    // message.
    auto bad = rows(db(), "select p.id_schematy, p.nr_rys, (select count(*) from schematy s where "
                          "s.id_schematy = p.id_schematy) "
                          "from schematy_poz p where p.nr_rys < 0 or p.nr_rys >= "
                          "(select count(*) from schematy s where s.id_schematy = p.id_schematy)");
    EXPECT_TRUE(bad.empty()) << "device " << bad[0][0] << " nr_rys " << bad[0][1] << " of " << bad[0][2];
    // The same range check for the rectangles in schematy_map.
    EXPECT_EQ(scalar(db(), "select count(*) from schematy_map m where m.nr_rys < 0 or m.nr_rys >= "
                           "(select count(*) from schematy s where s.id_schematy = m.id_schematy)"),
              "0");
    // The exploded view has four pages and 1001 rectangle slots per device.
    EXPECT_EQ(scalar(db(), "select count(*) from urzadzenia u where (select count(*) from schematy s where "
                           "s.id_schematy = u.id_urzadzenia) not between 1 and 4"),
              "0");
    // Counts devices that have more than 1001 rows in schematy_poz.
    EXPECT_EQ(
        scalar(
            db(),
            "select count(*) from (select 1 from schematy_poz group by id_schematy having count(*) > 1001)"),
        "0");
}

TEST_P(CatalogueConsistency, EveryPartOnADrawingIsListedForItsDeviceOnce) {
    // Every part placed on a drawing must be listed in czesci_urzadzenia for the same device. Here
    // id_schematy is compared with id_urzadzenia, so drawings are keyed by the device's id.
    EXPECT_EQ(
        scalar(db(),
               "select count(*) from schematy_map m where not exists (select 1 from czesci_urzadzenia cu "
               "where cu.id_czesci = m.id_czesci and cu.id_urzadzenia = m.id_schematy)"),
        "0");
    // A part is listed at most once per device.
    EXPECT_EQ(scalar(db(), "select count(*) from (select 1 from czesci_urzadzenia group by id_czesci, "
                           "id_urzadzenia having count(*) > 1)"),
              "0");
    // Neither side of a listing may name a part or device that does not exist.
    EXPECT_EQ(scalar(db(),
                     "select count(*) from czesci_urzadzenia cu where not exists (select 1 from czesci c "
                     "where c.id_czesci = cu.id_czesci) "
                     "or not exists (select 1 from urzadzenia u where u.id_urzadzenia = cu.id_urzadzenia)"),
              "0");
}

TEST_P(CatalogueConsistency, GroupTreeIsDeepAndEveryGroupListsItsSubtree) {
    // Read as the device window reads it: every group's parent comes before it.
    auto groups = rows(db(), "select id_grupy, id_pot from grupy order by id_pot");
    ASSERT_FALSE(groups.empty());
    // The first row, which has the smallest id_pot, must be the root, whose parent is 0.
    EXPECT_EQ(groups[0][1], "0");
    std::map<std::string, std::string> parent;
    std::map<std::string, int> depth;
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string& id = groups[i][0];
        const std::string& pot = groups[i][1];
        if (i > 0) {
            // Sorting by id_pot puts a parent first only if the groups are numbered to allow it,
            // and this asserts that they are. As a result, depth[pot] below is always set before
            // it is read.
            ASSERT_TRUE(depth.count(pot)) << "group " << id << " comes before its parent " << pot;
        }
        parent[id] = pot;
        // Depth counts the root as 1. A root whose child has a child of its own therefore gives 3,
        // the minimum the test demands.
        depth[id] = i == 0 ? 1 : depth[pot] + 1;
    }
    int deepest = 0;
    for (auto& [id, d] : depth)
        deepest = std::max(deepest, d);
    EXPECT_GE(deepest, 3);
    EXPECT_LE(groups.size(), 100u); // the tree has room for 100 groups

    // grupy_o lists, for each group, the group itself and every group below it.
    for (auto& [id, d] : depth) {
        std::set<std::string> expected;
        for (auto& [other, od] : depth) {
            // Walks from other up through the parent links until it reaches 0 or an unknown id. If
            // id is met on the way, other lies in id's subtree. The walk starts at other itself,
            // so every group also expects itself.
            for (std::string g = other; !g.empty() && g != "0"; g = parent.count(g) ? parent[g] : "")
                if (g == id) {
                    expected.insert(other);
                    break;
                }
        }
        std::set<std::string> listed;
        // Reads every id_pot that grupy_o holds for this group, which must be exactly the members
        // of its subtree.
        Statement st(db(), "select id_pot from grupy_o where id_grupy = ?1");
        st.bind(1, SqlValue::text(id));
        while (st.step())
            listed.insert(st.columnText(0));
        EXPECT_EQ(listed, expected) << "group " << id;
    }
    // Every device hangs in the tree, so that the root lists it.
    EXPECT_EQ(scalar(db(), "select count(*) from urzadzenia where id_grupy not in (select id_pot from "
                           "grupy_o where id_grupy = "
                           "(select id_grupy from grupy where id_pot = 0))"),
              "0");
}

TEST_P(CatalogueConsistency, CodesAreWellFormedAndUnique) {
    // Four digits, a dot and three digits, for example 1234.567. regex_match requires the whole
    // code to fit the pattern, not just a part of it.
    static const std::regex code("[0-9]{4}\\.[0-9]{3}");
    int placeholders = 0;
    std::set<std::string> seen;
    for (auto& r : rows(db(), "select code from czesci")) {
        // N/A and S/R may repeat, so they are counted and left out of the format and uniqueness
        // checks.
        if (r[0] == "N/A" || r[0] == "S/R") {
            ++placeholders;
            continue;
        }
        EXPECT_TRUE(std::regex_match(r[0], code)) << r[0];
        EXPECT_TRUE(seen.insert(r[0]).second) << "code " << r[0] << " twice";
    }
    EXPECT_GT(placeholders, 0);
    // Both placeholder codes must occur, not just one of them.
    EXPECT_GT(std::stoi(scalar(db(), "select count(*) from czesci where code = 'N/A'")), 0);
    EXPECT_GT(std::stoi(scalar(db(), "select count(*) from czesci where code = 'S/R'")), 0);
    // The placeholders stand on drawings, where the exploded view refuses to order them.
    EXPECT_GT(std::stoi(scalar(
                  db(), "select count(*) from schematy_map m join czesci c on c.id_czesci = m.id_czesci "
                        "where c.code in ('N/A', 'S/R')")),
              0);
}

TEST_P(CatalogueConsistency, ReplacementCodesNameExistingPartsWithoutChains) {
    // When no part carries the replacement code, the left join finds no t row, so row[2] cannot
    // equal row[1] and the first check fails. row[3] is the replacement's own scode, which must be
    // empty.
    auto r = rows(
        db(), "select c.code, c.scode, t.code, t.scode from czesci c left join czesci t on t.code = c.scode "
              "where c.scode is not null and c.scode <> ''");
    EXPECT_FALSE(r.empty());
    for (auto& row : r) {
        EXPECT_EQ(row[2], row[1]) << "part " << row[0] << " is replaced by a missing part " << row[1];
        // A part may not name itself as its replacement, and neither placeholder may serve as a
        // replacement.
        EXPECT_NE(row[0], row[1]);
        EXPECT_NE(row[1], "N/A");
        EXPECT_NE(row[1], "S/R");
        EXPECT_EQ(row[3], "") << "replacement " << row[1] << " is replaced itself";
    }
}

TEST_P(CatalogueConsistency, ExactlyTheIntendedPartLacksItsProducer) {
    // Exactly one part may reference a producer that does not exist, and it must be the part that
    // demo::generate reported in its summary.
    auto r = rows(db(), "select id_czesci from czesci c where not exists (select 1 from producenci p where "
                        "p.id_producenci = c.id_producenci)");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], std::to_string(inst().summary.partWithoutProducer));
    // The producer table always holds ten rows.
    EXPECT_EQ(scalar(db(), "select count(*) from producenci"), "10");
}

TEST_P(CatalogueConsistency, MergeKeysAreUniqueAndEveryRowHasAVersion) {
    // tabele must name exactly the tables returned by demo::catalogueTables. Each of those tables
    // must be non-empty, and every row needs a non-empty klucz that is unique within its table.
    std::set<std::string> named;
    for (auto& r : rows(db(), "select nazwa from tabele"))
        named.insert(r[0]);
    EXPECT_EQ(named, std::set<std::string>(demo::catalogueTables().begin(), demo::catalogueTables().end()));
    for (const std::string& t : named) {
        const std::string q = quoteIdentifier(t);
        EXPECT_NE(scalar(db(), "select count(*) from " + q), "0") << t;
        // In SQLite, 'wer is not 1' is also true for a null wer, so a missing version is counted
        // along with a wrong one.
        EXPECT_EQ(
            scalar(db(), "select count(*) from " + q + " where klucz is null or klucz = '' or wer is not 1"),
            "0")
            << t;
        EXPECT_EQ(
            scalar(db(), "select count(*) from (select 1 from " + q + " group by klucz having count(*) > 1)"),
            "0")
            << t;
    }
}

TEST_P(CatalogueConsistency, HasNoOrders) {
    // A freshly generated catalogue has no orders and no order lines.
    EXPECT_EQ(scalar(db(), "select count(*) from zamowienie"), "0");
    EXPECT_EQ(scalar(db(), "select count(*) from zamowienie_e"), "0");
}

TEST_P(CatalogueConsistency, TwoRunsGiveIdenticalDatabases) {
    const Kind& k = GetParam();
    // A second installation with the same parameters is generated and compared with the cached
    // one, row by row and, when pictures are generated, file by file. Every run must produce the
    // same output.
    Installation again = makeInstallation(k.parts, k.devices, k.pictures);
    const auto a = dumpDatabase(dbOf(inst()));
    const auto b = dumpDatabase(dbOf(again));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "row " << i;
    if (k.pictures) {
        const auto fa = filesBelow(inst().dir), fb = filesBelow(again.dir);
        std::vector<std::string> na, nb;
        for (auto& [n, c] : fa)
            na.push_back(n);
        for (auto& [n, c] : fb)
            nb.push_back(n);
        // The name lists are compared first, so fb.at(n) below cannot throw for a name that is
        // missing.
        ASSERT_EQ(na, nb);
        for (auto& [n, c] : fa)
            EXPECT_TRUE(c == fb.at(n)) << n << " differs";
    }
}

// One instance per Kind, named after Kind::name, for example
// Installations/CatalogueConsistency.HasNoOrders/Sample.
INSTANTIATE_TEST_SUITE_P(Installations, CatalogueConsistency, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// The sample installation's files.

class SampleInstallation : public ::testing::Test {
protected:
    // The sample is generated once for this suite with the same figures as the Sample kind. It is
    // kept apart from the CatalogueConsistency cache, and it is created with new here and deleted
    // in TearDownTestSuite.
    static void SetUpTestSuite() { sample_ = new Installation(makeInstallation(360, 16, true)); }
    static void TearDownTestSuite() {
        delete sample_;
        sample_ = nullptr;
    }
    // Joins a path relative to the sample installation's folder.
    static std::string path(const std::string& rel) { return (fs::path(sample_->dir) / rel).string(); }
    static Installation* sample_;
};
Installation* SampleInstallation::sample_ = nullptr;

TEST_F(SampleInstallation, IsBigEnoughToBrowse) {
    Database db(path("baza11.db"));
    // These are lower bounds, so the catalogue may grow without breaking the test. At least one
    // part must have no price, and every device needs an opist row.
    EXPECT_GE(std::stoi(scalar(db, "select count(*) from czesci")), 300);
    EXPECT_GE(std::stoi(scalar(db, "select count(*) from urzadzenia")), 12);
    EXPECT_GE(std::stoi(scalar(db, "select count(*) from czesci where price is null")), 1);
    EXPECT_GE(std::stoi(scalar(db, "select count(*) from czesci where price is not null")), 250);
    EXPECT_EQ(scalar(db, "select count(*) from urzadzenia u where not exists (select 1 from opist o where "
                         "o.id_urzadzenia = u.id_urzadzenia)"),
              "0");
    // Most parts sit on some device.
    EXPECT_GE(std::stoi(scalar(db, "select count(distinct id_czesci) from czesci_urzadzenia")), 250);
}

TEST_F(SampleInstallation, EveryPictureTheDatabaseNamesExists) {
    Database db(path("baza11.db"));
    struct Column {
        const char* sql;
        const char* folder;
    };
    const Column columns[] = {
        {"select photo from urzadzenia", "graf"},
        {"select photo from czesci where photo is not null and photo <> ''", "cphoto"},
        {"select file from schematy", "schemat"},
    };
    for (const Column& c : columns) {
        auto r = rows(db, c.sql);
        ASSERT_FALSE(r.empty()) << c.sql;
        for (auto& row : r) {
            ASSERT_FALSE(row[0].empty()) << c.sql;
            // QImage is told to read JPEG, so a missing file and a file in another format both
            // give a null image.
            QImage img(QString::fromStdString(path(std::string(c.folder) + "/" + row[0])), "JPG");
            EXPECT_FALSE(img.isNull()) << c.folder << "/" << row[0] << " is missing or no JPEG picture";
        }
    }
    // photo <> '' leaves out null photos as well, because a comparison with null is never true.
    // More than half of the parts must have a picture.
    const int withPhoto = std::stoi(scalar(db, "select count(*) from czesci where photo <> ''"));
    EXPECT_GT(withPhoto * 2, std::stoi(scalar(db, "select count(*) from czesci")));
}

TEST_F(SampleInstallation, RectanglesLieInsideTheirDrawings) {
    Database db(path("baza11.db"));
    // Drawing sizes per device, in drawing order.
    std::map<std::string, std::vector<QSize>> sizes;
    // The vector index stands for nr_rys, so the rowid order of each device's drawings has to
    // match their drawing numbers.
    for (auto& r : rows(db, "select id_schematy, file from schematy order by rowid")) {
        QImage img(QString::fromStdString(path("schemat/" + r[1])));
        ASSERT_FALSE(img.isNull()) << r[1];
        sizes[r[0]].push_back(img.size());
    }
    bool large = false;
    for (auto& [dev, list] : sizes)
        for (const QSize& s : list)
            large = large || (s.width() > 700 && s.height() > 500);
    EXPECT_TRUE(large) << "no drawing needs panning";

    for (const char* sql : {"select id_schematy, nr_rys, x1, y1, x2, y2, position from schematy_poz",
                            "select id_schematy, nr_rys, x1, y1, x2, y2, position from schematy_map"}) {
        for (auto& r : rows(db, sql)) {
            // operator[] gives an empty list for a device without drawings, so the ASSERT_LT below
            // fails instead of reading out of range.
            const auto& list = sizes[r[0]];
            const size_t n = size_t(std::stoi(r[1]));
            ASSERT_LT(n, list.size()) << "device " << r[0];
            const int x1 = std::stoi(r[2]), y1 = std::stoi(r[3]), x2 = std::stoi(r[4]), y2 = std::stoi(r[5]);
            // The bounds are strict, so x2 and y2 must stay below the width and height. On a
            // drawing 800 pixels wide, for example, x2 may be at most 799, and x1 must be smaller
            // than x2.
            EXPECT_TRUE(0 <= x1 && x1 < x2 && x2 < list[n].width() && 0 <= y1 && y1 < y2 &&
                        y2 < list[n].height())
                << "device " << r[0] << " position " << r[6] << " rectangle " << x1 << "," << y1 << "-" << x2
                << "," << y2 << " outside drawing " << n << " of " << list[n].width() << "x"
                << list[n].height();
        }
    }
    // Rectangles of one drawing do not overlap, so that every balloon is hit as itself.
    auto rects =
        rows(db, "select a.id_schematy, a.position, b.position from schematy_poz a join schematy_poz b "
                 "on a.id_schematy = b.id_schematy and a.nr_rys = b.nr_rys and a.rowid < b.rowid "
                 "and a.x1 <= b.x2 and b.x1 <= a.x2 and a.y1 <= b.y2 and b.y1 <= a.y2");
    EXPECT_TRUE(rects.empty()) << "device " << rects[0][0] << " positions " << rects[0][1] << " and "
                               << rects[0][2];
}

TEST_F(SampleInstallation, HasTheFixedFilesAndEmptyWorkingFolders) {
    // The banner is read as BMP and must have the fixed size of 944 by 60.
    QImage banner(QString::fromStdString(path("graf/start2008_2009.bmp")), "BMP");
    ASSERT_FALSE(banner.isNull());
    EXPECT_EQ(banner.size(), QSize(944, 60));
    EXPECT_FALSE(QImage(QString::fromStdString(path("graf/no photo.jpg")), "JPG").isNull());

    std::ifstream ver(path("ver.dat"), std::ios::binary);
    // The whole file is read in binary mode, so the CRLF line ending is compared exactly as
    // written.
    std::string text((std::istreambuf_iterator<char>(ver)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1.1\r\n");

    // The working folders must exist and be empty.
    for (const char* folder : {"rir", "temp"}) {
        ASSERT_TRUE(fs::is_directory(path(folder))) << folder;
        EXPECT_TRUE(fs::is_empty(path(folder))) << folder;
    }
    std::vector<std::string> templates;
    // The order of directory_iterator is unspecified, hence the sort before comparing.
    for (const auto& e : fs::directory_iterator(path("reps")))
        templates.push_back(e.path().filename().string());
    std::sort(templates.begin(), templates.end());
    EXPECT_EQ(templates, (std::vector<std::string>{"Czesci.lrf", "SchematPicture.lrf", "SchematTab.lrf"}));
}

TEST_F(SampleInstallation, FixedTextsSpeakTheLanguageOfTheBuild) {
    // Words of the templates' fixed texts and of the contact data that only one language uses; the
    // sample must hold its own language's and none of the other's.
    const std::vector<std::string> english = {"Page [PAGE#] of",  "Printed [DATE]",   "Replaced by",
                                              "Positions listed", "Technical data",   "Sheet [PAGE#]",
                                              "Head office",      "Order spare parts"};
    const std::vector<std::string> polish = {"Strona [PAGE#] z", "Wydrukowano [DATE]", "Zamiennik",
                                             "Liczba pozycji",   "Dane techniczne",    "Arkusz [PAGE#]",
                                             "Siedziba główna",  "Części zamienne"};
    std::string all;
    for (const char* file :
         {"reps/SchematTab.lrf", "reps/Czesci.lrf", "reps/SchematPicture.lrf", "info.ini"}) {
        std::ifstream in(path(file), std::ios::binary);
        all += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A KV_DEMO_JEZYK of 0 requires the Polish words and forbids the English ones. Any other value
    // reverses this.
    const bool polishBuild = KV_DEMO_JEZYK == 0;
    for (const std::string& word : polishBuild ? polish : english)
        EXPECT_NE(all.find(word), std::string::npos) << word;
    for (const std::string& word : polishBuild ? english : polish)
        EXPECT_EQ(all.find(word), std::string::npos) << word;
}

// ---------------------------------------------------------------------------------------------
// Generator behaviour.

TEST(Generator, ReplacesADatabaseAlreadyInTheFolder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString();
    {
        // A junk file under the database's name, which generate has to replace rather than open.
        std::ofstream junk(fs::path(dir) / "baza11.db", std::ios::binary);
        junk << "not a database";
    }
    // The aggregate fields are output folder, parts, devices and pictures, as the counts checked
    // below confirm.
    demo::Options opt{dir, 60, 3, false};
    demo::generate(opt);
    demo::generate(opt); // a second run over a complete installation
    Database db((fs::path(dir) / "baza11.db").string());
    EXPECT_EQ(scalar(db, "select count(*) from czesci"), "60");
    EXPECT_EQ(scalar(db, "select count(*) from urzadzenia"), "3");
    // tabele lists one row per catalogue table.
    EXPECT_EQ(scalar(db, "select count(*) from tabele"), std::to_string(demo::catalogueTables().size()));
    // Without pictures no image file is written.
    EXPECT_TRUE(fs::is_empty(fs::path(dir) / "schemat"));
    EXPECT_TRUE(fs::is_empty(fs::path(dir) / "cphoto"));
}

TEST(Generator, RefusesSizesItCannotFill) {
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    struct Case {
        int parts, devices;
    };
    // Each of these is refused with std::invalid_argument: 39 parts, no devices, a negative part
    // count, and a part or device count of 1000001.
    for (Case c : {Case{39, 5}, Case{100, 0}, Case{-1, 5}, Case{1000001, 5}, Case{100, 1000001}}) {
        demo::Options opt{dir, c.parts, c.devices, false};
        EXPECT_THROW(demo::generate(opt), std::invalid_argument)
            << c.parts << " parts, " << c.devices << " devices";
    }
    // An empty output folder is refused as well.
    EXPECT_THROW(demo::generate(demo::Options{"", 100, 5, false}), std::invalid_argument);
}

TEST(Generator, TheLargestCatalogueHasWellFormedUniqueCodes) {
    // Builds the catalogue for demo::MaxParts parts and a single device.
    demo::CatalogueStream stream({demo::MaxParts, 1});
    std::set<std::string> seen;
    int above = 0; // codes of the range 5000 above a category's base
    for (const demo::Part& p : stream.catalogue().parts) {
        if (p.code == "N/A" || p.code == "S/R")
            continue;
        // A code is eight characters long with a dot at index 4 and only digits elsewhere.
        ASSERT_TRUE(
            p.code.size() == 8 && p.code[4] == '.' &&
            std::all_of(p.code.begin(), p.code.end(), [](char c) { return c == '.' || std::isdigit(c); }))
            << p.code;
        ASSERT_TRUE(seen.insert(p.code).second) << "code " << p.code << " twice";
        // This is a string comparison, so any code that sorts at or after "6100", such as
        // "6123.001", counts. At least one such code must occur.
        above += p.code >= "6100";
    }
    // The unique codes plus six placeholders must add up to MaxParts, so exactly six parts carry
    // N/A or S/R.
    EXPECT_EQ(seen.size() + 6, size_t(demo::MaxParts));
    EXPECT_GT(above, 0);
}

int main(int argc, char** argv) {
    // Qt's offscreen platform lets QGuiApplication start without a display. It has to be set
    // before the application object is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
