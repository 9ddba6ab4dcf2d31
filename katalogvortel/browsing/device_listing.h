#pragma once
// The statements of the device window: the device list from the search text and the two filters,
// the description rows and the row of the current device; and where the device's photo is found.
#include "database.h"

#include <QString>

#include <optional>
#include <string>

struct SqlQuery {
    std::string sql;
    SqlParams params;
};

// What the device list is made from.
struct DeviceListFilter {
    QString searchText;      // not empty: the description search, which ignores both filters
    bool contain = false;    // the description contains the text (else: starts with it)
    bool groupFilter = true; // devices of the groups that grupy_o lists for currentGroup
    QString currentGroup;    // empty: no current group
    bool codeFilter = false; // devices that use the part `code`
    QString code;
};

// The device list's statement, ordered by description; nullopt when the group filter is on without
// a current group (then nothing is listed and no statement runs).
std::optional<SqlQuery> DeviceListQuery(const DeviceListFilter& filter);

// The description rows (opist) of a device, in the order the database returns them.
SqlQuery DescriptionRowsQuery(const QString& deviceId);

// The device's own row with an empty nazwa_grupy.
SqlQuery DeviceRowQuery(const QString& deviceId);

// A device row result without rows, so that the description field shows nothing.
SqlQuery NoDeviceRowQuery();

// The picture file of a device photo: graf/<photo> under `folder` when that is a file, else
// graf/"no photo.jpg".
QString DevicePhotoFile(const QString& folder, const QString& photo);

// graf/"start2008_2009.bmp" under `folder`: the picture shown before a device is chosen.
QString StartPictureFile(const QString& folder);
