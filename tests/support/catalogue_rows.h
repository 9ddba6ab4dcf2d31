#pragma once
// Rows of a small catalogue written straight into a test program folder's database: producers,
// parts, devices and the positions of parts on a device's drawings.
#include "program_folder.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

class CatalogueRows {
public:
    explicit CatalogueRows(TestProgramFolder& folder) : folder_(folder) {}

    // A producer; an empty name is stored as NULL.
    void Producer(int id, const std::string& name) {
        folder_.exec("insert into producenci (id_producenci, description) values (?, ?)",
                     {SqlValue::integer(id), name.empty() ? SqlValue::null() : SqlValue::text(name)});
    }

    struct PartRow {
        std::string code;
        std::string description = "part";
        std::string price;               // empty: NULL
        std::optional<int> producer = 1; // none: NULL
        std::string photo;               // empty: NULL
        std::string notes;               // empty: NULL
        std::string techData = "tech";
        std::string remarks = "remarks";
    };

    // A part with the next id; returns the id.
    int Part(const PartRow& p) {
        const int id = ++lastPart_;
        auto textOrNull = [](const std::string& s) {
            return s.empty() ? SqlValue::null() : SqlValue::text(s);
        };
        folder_.exec(
            "insert into czesci (id_czesci, code, description, price, id_producenci, tech_data, remarks, "
            "notes, photo) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {SqlValue::integer(id), SqlValue::text(p.code), textOrNull(p.description),
             SqlValue::number(p.price), p.producer ? SqlValue::integer(*p.producer) : SqlValue::null(),
             textOrNull(p.techData), textOrNull(p.remarks), textOrNull(p.notes), textOrNull(p.photo)});
        return id;
    }
    int Part(const std::string& code, const std::string& description = "part", const std::string& price = "",
             std::optional<int> producer = 1) {
        PartRow p;
        p.code = code;
        p.description = description;
        p.price = price;
        p.producer = producer;
        return Part(p);
    }

    void Device(int id, const std::string& description) {
        folder_.exec("insert into urzadzenia (id_urzadzenia, id_grupy, description) values (?, 1, ?)",
                     {SqlValue::integer(id), SqlValue::text(description)});
    }

    // The device uses the part (once), and the part stands at `position` of its drawings, sorted by
    // `cposition`.
    void Position(int device, int part, const std::string& position, int cposition,
                  const std::string& description = "on drawing") {
        if (uses_.insert({device, part}).second)
            folder_.exec("insert into czesci_urzadzenia (id_czesci, id_urzadzenia) values (?, ?)",
                         {SqlValue::integer(part), SqlValue::integer(device)});
        folder_.exec(
            "insert into schematy_map (id_schematy, id_czesci, position, cposition, nr_rys, x1, y1, x2, "
            "y2, description) values (?, ?, ?, ?, 0, 0, 0, 0, 0, ?)",
            {SqlValue::integer(device), SqlValue::integer(part), SqlValue::text(position),
             SqlValue::integer(cposition), SqlValue::text(description)});
    }

    // The device uses the part without a position on its drawings.
    void Uses(int device, int part) {
        if (uses_.insert({device, part}).second)
            folder_.exec("insert into czesci_urzadzenia (id_czesci, id_urzadzenia) values (?, ?)",
                         {SqlValue::integer(part), SqlValue::integer(device)});
    }

private:
    TestProgramFolder& folder_;
    int lastPart_ = 0;
    std::set<std::pair<int, int>> uses_;
};
