/*
 * Builds the device window's statements, each with its bound parameters, and resolves picture
 * files under a folder's graf directory. DeviceListQuery chooses between a description search and
 * a filtered statement. The filtered one is a fixed head followed by a group part and a code part
 * joined with "and", where "1" stands for an unused filter. Parameters are pushed in the same
 * order as their "?" markers.
 */
#include "browsing/device_listing.h"

#include "base/parametry.h"
#include "browsing/picture_file.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char* const SearchStatement = "select * from urzadzenia where description like ? "
                                    "order by urzadzenia.description";

const char* const FilteredStatementHead =
    "select urzadzenia.*, grupy.description as nazwa_grupy from urzadzenia inner join grupy on "
    "urzadzenia.id_grupy=grupy.id_grupy where ";

// Lists the devices of every group that grupy_o maps from the given group id.
const char* const GroupCondition = "urzadzenia.id_grupy in (select id_pot from grupy_o where id_grupy=?)";

const char* const CodeCondition =
    "urzadzenia.id_urzadzenia in (select czesci_urzadzenia.id_urzadzenia from czesci_urzadzenia "
    "inner join czesci on czesci.id_czesci=czesci_urzadzenia.id_czesci where czesci.code=?)";

SqlValue Text(const QString& s) {
    return SqlValue::text(s.toStdString());
}

SqlValue Number(const QString& s) {
    return SqlValue::number(s.toStdString());
}

// The folder is joined as it is, so it must already end in a separator. On a platform whose
// separator is '/', folder "/data/" and name "a.jpg" give "/data/graf/a.jpg".
QString GrafFile(const QString& folder, const QString& name) {
    return folder + QStringLiteral("graf") + QDir::separator() + name;
}

} // namespace

std::optional<SqlQuery> DeviceListQuery(const DeviceListFilter& f) {
    if (!f.searchText.isEmpty()) {
        // With contain the pattern is "%text%", otherwise "text%"; "pump" gives "pump%" and
        // matches descriptions that start with it.
        const QString pattern =
            (f.contain ? QStringLiteral("%") : QString()) + f.searchText + QStringLiteral("%");
        return SqlQuery{SearchStatement, {Text(pattern)}};
    }
    // The group filter is on, but there is no group to filter by.
    if (f.groupFilter && f.currentGroup.isEmpty())
        return std::nullopt;

    SqlQuery q{FilteredStatementHead, {}};
    if (f.groupFilter) {
        q.sql += GroupCondition;
        q.params.push_back(Number(f.currentGroup));
    } else {
        // "1" keeps the where clause valid. With both filters off the statement reads "... where 1
        // and 1 order by urzadzenia.description".
        q.sql += "1";
    }
    q.sql += " and ";
    if (!f.codeFilter) {
        q.sql += "1";
    } else if (!VortelFunc().CODECOND(f.code)) {
        q.sql += "0"; // placeholder codes use no device
    } else {
        q.sql += CodeCondition;
        q.params.push_back(Text(f.code));
    }
    q.sql += " order by urzadzenia.description";
    return q;
}

SqlQuery DescriptionRowsQuery(const QString& deviceId) {
    return {"select * from opist where id_urzadzenia=?", {Number(deviceId)}};
}

SqlQuery DeviceRowQuery(const QString& deviceId) {
    return {"select urzadzenia.*, '' as nazwa_grupy from urzadzenia where id_urzadzenia=?",
            {Number(deviceId)}};
}

SqlQuery NoDeviceRowQuery() {
    return {"select urzadzenia.*, grupy.description as nazwa_grupy from urzadzenia inner join grupy on "
            "urzadzenia.id_grupy=grupy.id_grupy where 0",
            {}};
}

QString DevicePhotoFile(const QString& folder, const QString& photo) {
    const QString file = GrafFile(folder, photo);
    // The fallback is used when the name is refused or when the path is not a regular file.
    if (PictureNameAllowed(photo) && QFileInfo(file).isFile())
        return file;
    return GrafFile(folder, QStringLiteral("no photo.jpg"));
}

QString StartPictureFile(const QString& folder) {
    return GrafFile(folder, QStringLiteral("start2008_2009.bmp"));
}
