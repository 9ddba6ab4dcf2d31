#pragma once
// Catalogue rows, pictures and templates for the report tests, written into a test program folder;
// and a catcher that takes the prepared reports instead of the preview and the printer.
#include "program_folder.h"
#include "report/report_engine.h"
#include "report/report_preview.h"
#include "report_templates.h"

#include <QColor>
#include <QDir>
#include <QImage>

#include <string>
#include <vector>

namespace reportfx {

inline SqlValue num(qint64 v) {
    return SqlValue::integer(v);
}
inline SqlValue txt(const std::string& s) {
    return s.empty() ? SqlValue::null() : SqlValue::text(s);
}

inline void AddProducer(TestProgramFolder& f, int id, const std::string& name) {
    f.exec("insert into producenci(id_producenci, description) values(?, ?)", {num(id), txt(name)});
}

inline void AddPart(TestProgramFolder& f, int id, const std::string& code, const std::string& description,
                    int producer, const std::string& photo = {}) {
    f.exec("insert into czesci(id_czesci, code, description, price, id_producenci, photo) values(?, ?, ?, ?, "
           "?, ?)",
           {num(id), txt(code), txt(description), SqlValue::real(12.5), num(producer), txt(photo)});
}

inline void AddDevice(TestProgramFolder& f, int id, const std::string& name) {
    f.exec("insert into urzadzenia(id_urzadzenia, id_grupy, description) values(?, 1, ?)",
           {num(id), txt(name)});
}

// The part used by the device at a position of its parts list.
inline void Use(TestProgramFolder& f, int part, int device, int position, const std::string& sdesc) {
    f.exec("insert into czesci_urzadzenia(id_czesci, id_urzadzenia) values(?, ?)", {num(part), num(device)});
    f.exec("insert into schematy_map(id_schematy, id_czesci, position, cposition, nr_rys, description) "
           "values(?, ?, ?, ?, 0, ?)",
           {num(device), num(part), txt(std::to_string(position)), num(position), txt(sdesc)});
}

inline QString FolderFile(TestProgramFolder& f, const QString& relative) {
    return f.path() + QDir::toNativeSeparators(relative);
}

// A JPEG of that size in a sub-folder of the program folder (made when missing).
inline void WriteJpeg(TestProgramFolder& f, const QString& relative, int w, int h,
                      QColor color = Qt::darkCyan) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    const QString file = FolderFile(f, relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    img.save(file, "JPG", 95);
}

// The installation's three templates in reps/.
inline void WriteTemplates(TestProgramFolder& f) {
    demo::writeReportTemplates(f.path().toStdString());
}

// Takes every previewed and directly printed report while it lives.
class ReportCatcher {
public:
    ReportCatcher() {
        SetReportPreviewer([this](const PreparedReport& r) {
            previews.push_back(r);
            if (onPreview)
                onPreview(r);
        });
        SetReportDirectPrinter([this](const PreparedReport& r) { printed.push_back(r); });
    }
    ~ReportCatcher() {
        SetReportPreviewer(nullptr);
        SetReportDirectPrinter(nullptr);
    }
    std::vector<PreparedReport> previews;
    std::vector<PreparedReport> printed;
    std::function<void(const PreparedReport&)> onPreview;
};

// Every memo text of every page.
inline QStringList AllTexts(const PreparedReport& r) {
    QStringList all;
    for (const PreparedPage& p : r.pages)
        all << p.Texts();
    return all;
}

} // namespace reportfx
