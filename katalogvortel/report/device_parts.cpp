/*
 * Builds the parts-list statement in two variants, with and without the rectangle columns, once
 * each, and hands out references that stay valid for the rest of the program's run.
 */
#include "report/device_parts.h"

namespace device_parts {

namespace {
std::string build(bool withRectangles) {
    std::string sql = "select distinct czesci.*, schematy_map.nr_rys, schematy_map.position, ";
    if (withRectangles)
        sql += "schematy_map.x1, schematy_map.x2, schematy_map.y1, schematy_map.y2, ";
    sql += "producenci.description as nazwa_prod, schematy_map.description as sdesc "
           "from czesci, czesci_urzadzenia, schematy_map, producenci "
           "where czesci.id_czesci = czesci_urzadzenia.id_czesci and czesci.id_producenci = "
           "producenci.id_producenci "
           "and czesci.id_czesci = schematy_map.id_czesci and schematy_map.id_schematy = "
           "czesci_urzadzenia.id_urzadzenia "
           "and czesci_urzadzenia.id_urzadzenia = ? order by cposition";
    return sql;
}
} // namespace

const std::string& Statement(bool withRectangles) {
    // Both statics are initialised on the first call, whichever variant it asks for, and C++ makes
    // that initialisation thread-safe.
    static const std::string withThem = build(true);
    static const std::string without = build(false);
    return withRectangles ? withThem : without;
}

} // namespace device_parts
