// The device window's statements against a small catalogue: the device list by search text, group
// and part code, the description rows, the device row, and where a photo is found.
#include "browsing/device_listing.h"
#include "dataset.h"
#include "program_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class DeviceListing : public ::testing::Test {
protected:
    // grupy_o lists for each group the groups whose devices it shows, so group 7 shows groups 3
    // and 5 but not its own. Device 5 sits in group 9, which grupy lacks. Part 2 ('N/A') is used
    // by device 4, and part 3 only by device 5.
    void SetUp() override {
        // Groups: 1 All > 3 Gas, 5 Electric, 7 Mixed. Group 9 is missing from grupy.
        folder.exec("insert into grupy (id_grupy, id_pot, description) values "
                    "(1, 0, 'All'), (3, 1, 'Gas'), (5, 1, 'Electric'), (7, 1, 'Mixed')");
        folder.exec(
            "insert into grupy_o (id_grupy, id_pot) values (7, 3), (7, 5), (1, 1), (1, 3), (1, 5), (1, 7), "
            "(3, 3), (5, 5)");
        folder.exec("insert into urzadzenia (id_urzadzenia, id_grupy, description, photo) values "
                    "(1, 3, 'Gas heater GH-10', 'gh.jpg'), "
                    "(2, 5, 'Abc convector', null), "
                    "(3, 5, 'ab_c fan heater 100%', null), "
                    "(4, 7, 'Mixed unit', null), "
                    "(5, 9, 'Abandoned model', null), "
                    "(6, 3, 'O''Brien patio heater', null), "
                    "(7, 5, 'xabcx radiator', null)");
        folder.exec("insert into czesci (id_czesci, code, description) values (1, '1100.001', 'Element'), "
                    "(2, 'N/A', 'Not available'), (3, '2300.001', 'Screw')");
        folder.exec("insert into czesci_urzadzenia (id_czesci, id_urzadzenia) values (1, 2), (1, 1), (2, 4), "
                    "(3, 5)");
    }

    // The descriptions listed, in order; "<none>" when no statement runs.
    std::vector<std::string> List(const DeviceListFilter& f) {
        const std::optional<SqlQuery> q = DeviceListQuery(f);
        if (!q)
            return {"<none>"};
        // Each call opens a fresh Dataset on the folder's database file and visits every row by
        // its record number.
        Dataset ds("list");
        ds.SetFileName(folder.dbPath());
        ds.Open(q->sql, q->params);
        std::vector<std::string> out;
        for (int r = 0; r < ds.RecordCount(); ++r) {
            ds.SetRecNo(r);
            out.push_back(ds.FieldByName("description").AsString());
        }
        return out;
    }

    // Sets both filters to values that would narrow the list, so any case that finds more proves
    // the search text overrides them.
    static DeviceListFilter Search(const char* text, bool contain) {
        DeviceListFilter f;
        f.searchText = QString::fromUtf8(text);
        f.contain = contain;
        // Both filters on, and they must not count.
        f.groupFilter = true;
        f.currentGroup = QStringLiteral("3");
        f.codeFilter = true;
        f.code = QStringLiteral("1100.001");
        return f;
    }

    static DeviceListFilter Filters(bool group, const char* current, bool code, const char* part) {
        DeviceListFilter f;
        f.groupFilter = group;
        f.currentGroup = QString::fromUtf8(current);
        f.codeFilter = code;
        f.code = QString::fromUtf8(part);
        return f;
    }

    TestProgramFolder folder;
};

using Names = std::vector<std::string>;

} // namespace

// "a_c" finds only "Abc convector": in "ab_c" the third character is "_", not "c". Order is
// case-sensitive while matching is not, so "Abandoned" and "Abc" come before "ab_c". The quote
// cases show the text is bound as a value, not spliced into the SQL.
TEST_F(DeviceListing, SearchTextIgnoresBothFiltersAndTakesWildcards) {
    const struct {
        const char* text;
        bool contain;
        Names names;
    } cases[] = {
        // Any group, also one missing from grupy; letter case ignored; ordered by description.
        {"ab", false, {"Abandoned model", "Abc convector", "ab_c fan heater 100%"}},
        {"ab", true, {"Abandoned model", "Abc convector", "ab_c fan heater 100%", "xabcx radiator"}},
        {"a_c", false, {"Abc convector"}}, // _ is any one character
        {"ab_", false, {"Abandoned model", "Abc convector", "ab_c fan heater 100%"}},
        {"%heater", false, {"Gas heater GH-10", "O'Brien patio heater", "ab_c fan heater 100%"}},
        {"100%", true, {"ab_c fan heater 100%"}},
        {"O'B", false, {"O'Brien patio heater"}}, // a quote is an ordinary character
        {"'", true, {"O'Brien patio heater"}},
        {"zzz", true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(List(Search(c.text, c.contain)), c.names) << c.text << (c.contain ? " contain" : " start");
}

// The unfiltered list drops device 5, whose group 9 is missing from grupy. "Mixed unit" appears
// only there, since no grupy_o row shows group 7. Part 1100.001 is used by devices 1 and 2, and
// only device 2 is in group 5. N/A matches nothing although device 4 uses it.
TEST_F(DeviceListing, FiltersListTheGroupsOfGrupyOAndThePartsDevices) {
    const struct {
        const char* what;
        DeviceListFilter filter;
        Names names;
    } cases[] = {
        {"group 7 lists groups 3 and 5, not 7 itself",
         Filters(true, "7", false, ""),
         {"Abc convector", "Gas heater GH-10", "O'Brien patio heater", "ab_c fan heater 100%",
          "xabcx radiator"}},
        {"group 5",
         Filters(true, "5", false, ""),
         {"Abc convector", "ab_c fan heater 100%", "xabcx radiator"}},
        {"group without grupy_o rows", Filters(true, "2", false, ""), {}},
        {"no current group: no statement", Filters(true, "", false, ""), {"<none>"}},
        {"no filter: every device of a known group",
         Filters(false, "", false, ""),
         {"Abc convector", "Gas heater GH-10", "Mixed unit", "O'Brien patio heater", "ab_c fan heater 100%",
          "xabcx radiator"}},
        {"part code", Filters(false, "", true, "1100.001"), {"Abc convector", "Gas heater GH-10"}},
        {"part code and group", Filters(true, "5", true, "1100.001"), {"Abc convector"}},
        {"N/A uses no device", Filters(false, "", true, "N/A"), {}},
        {"S/R uses no device", Filters(false, "", true, "S/R"), {}},
        {"n/a is an ordinary code", Filters(false, "", true, "n/a"), {}},
        {"device of a group missing from grupy", Filters(false, "", true, "2300.001"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(List(c.filter), c.names) << c.what;
}

TEST_F(DeviceListing, FilteredListCarriesTheGroupName) {
    // Group 3 holds devices 1 and 6. Each row carries the group's description under nazwa_grupy.
    const std::optional<SqlQuery> q = DeviceListQuery(Filters(true, "3", false, ""));
    ASSERT_TRUE(q);
    Dataset ds("list");
    ds.SetFileName(folder.dbPath());
    ds.Open(q->sql, q->params);
    ASSERT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName("nazwa_grupy").AsString(), "Gas");
}

TEST_F(DeviceListing, DeviceRowAndDescriptionRows) {
    // Two of the three opist rows belong to device 1.
    folder.exec("insert into opist (id_urzadzenia, tytul, opis) values (1, 'Power', '2 kW'), (2, 'x', 'y'), "
                "(1, 'Weight', '5 kg')");
    Dataset ds("rows");
    ds.SetFileName(folder.dbPath());
    const SqlQuery rows = DescriptionRowsQuery("1");
    ds.Open(rows.sql, rows.params);
    EXPECT_EQ(ds.RecordCount(), 2);
    const SqlQuery device = DeviceRowQuery("1");
    // The same Dataset is reopened for each statement. The device row is expected with a null
    // nazwa_grupy, although group 3 exists.
    ds.Open(device.sql, device.params);
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("description").AsString(), "Gas heater GH-10");
    EXPECT_EQ(ds.FieldByName("id_grupy").AsString(), "3");
    EXPECT_TRUE(ds.FieldByName("nazwa_grupy").IsNull());
    // The statement used when no device is shown, expected to find no rows.
    const SqlQuery none = NoDeviceRowQuery();
    ds.Open(none.sql, none.params);
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST(DevicePhoto, FallsBackToNoPhotoWhenThereIsNoFile) {
    // The photo path is built from the program folder's "graf" sub-folder. "no photo.jpg" is never
    // created, so the fallback is returned whether or not that file exists.
    TestProgramFolder folder;
    const QString graf = folder.path() + "graf" + QDir::separator();
    ASSERT_TRUE(QDir().mkpath(graf + "sub"));
    QFile f(graf + "gh.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString fallback = graf + "no photo.jpg";
    EXPECT_EQ(DevicePhotoFile(folder.path(), "gh.jpg"), graf + "gh.jpg");
    EXPECT_EQ(DevicePhotoFile(folder.path(), "missing.jpg"), fallback);
    // An empty name would point at graf itself, which is a folder and not a file, so the fallback
    // is returned.
    EXPECT_EQ(DevicePhotoFile(folder.path(), ""), fallback);    // the folder itself is no file
    EXPECT_EQ(DevicePhotoFile(folder.path(), "sub"), fallback); // neither is a sub-folder
}
