// bench-browsing-device: two timings of the browsing windows, each beside the best plain alternative.
//  1. Listing every device of a catalogue of 5 000 devices and 100 000 parts into the device list
//     (the statement, the list items and making the first device current), against bare SQLite
//     reading the same statement's descriptions and ids into a vector.
//  2. Opening the exploded view of the sample installation's device with the most drawings and
//     rectangles (parts list, rectangles, drawings decoded, show/close/show), against bare SQLite
//     reading the same two statements plus decoding the same drawings with QImage.
//   bench-browsing-device [--parts N] [--devices N]
#include "../support/bench_support.h"
#include "app/app.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "browsing/device_listing.h"
#include "browsing/exploded_view.h"
#include "browsing/list_description.h"
#include "browsing/schemat_form.h"
#include "browsing/urzadzenia_form.h"
#include "database.h"
#include "generator.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Best of `runs` timings of `work`, in milliseconds.
double BestMs(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    }
    return best;
}

void Report(const char* what, double ours, double plain) {
    std::printf("  %-44s ours %8.2f ms   plain %8.2f ms   ratio %5.2f\n", what, ours, plain, ours / plain);
}

// Reads every row of a statement with bare SQLite, keeping the texts of the given columns.
size_t PlainRead(Database& db, const SqlQuery& q, std::vector<std::string>& out) {
    Statement st(db, q.sql);
    st.bindAll(q.params);
    out.clear();
    while (st.step())
        for (int c = 0; c < st.columnCount(); ++c)
            out.push_back(st.columnText(c));
    return out.size();
}

void PointAt(const QString& folder) {
    KATALOGPROGRAMU = folder;
    BAZA_KAT = folder;
}

} // namespace

int main(int argc, char** argv) {
    const bench::CatalogueSize size = bench::catalogueSizeFrom(argc, argv);
    const int parts = size.parts, devices = size.devices;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KvApplication app(argc, argv);
    InitParametry();
    msg::SetResponder([](const msg::Box& box) {
        std::fprintf(stderr, "bench-browsing-device: box: %s\n", qPrintable(box.text));
        return true;
    });

    QTemporaryDir large, sample;
    const QString largeDir = large.path() + QDir::separator();
    const QString sampleDir = sample.path() + QDir::separator();
    auto t = Clock::now();
    demo::generate(demo::Options{largeDir.toStdString(), parts, devices, false});
    demo::writeStartPicture(largeDir.toStdString());
    demo::writeNoPhotoPicture(largeDir.toStdString());
    demo::generate(demo::Options{sampleDir.toStdString()}); // the sample installation, with pictures
    std::printf("catalogues: %d parts, %d devices (no pictures) and the sample installation, in %.1f s\n",
                parts, devices, std::chrono::duration<double>(Clock::now() - t).count());

    CreateWindows();
    int rc = 0;
    try {
        // 1. Every device of the large catalogue: the root group lists all groups.
        PointAt(largeDir);
        Database largeDb(DatabasePath().toStdString());
        urzadzenia_form->show(); // builds the tree; the root group becomes current
        urzadzenia_form->wyp_liste();
        const int listed = urzadzenia_form->ILE_U;
        const double ours = BestMs(7, [] { urzadzenia_form->wyp_liste(); });
        DeviceListFilter filter;
        filter.currentGroup = urzadzenia_form->RIR_ID_GRU;
        const SqlQuery q = *DeviceListQuery(filter);
        std::vector<std::string> texts;
        const double plain = BestMs(7, [&] { PlainRead(largeDb, q, texts); });
        std::printf("device list of group %s: %d devices\n", qPrintable(filter.currentGroup), listed);
        Report("wyp_liste, every device", ours, plain);

        // 2. The sample device with the most drawings, then the most rectangles.
        PointAt(sampleDir);
        Database sampleDb(DatabasePath().toStdString());
        std::vector<std::string> pick;
        PlainRead(
            sampleDb,
            {"select s.id_schematy, (select count(*) from schematy_poz p where p.id_schematy=s.id_schematy) "
             "as r, count(*) as d from schematy s group by s.id_schematy order by d desc, r desc limit 1",
             {}},
            pick);
        const QString device = QString::fromStdString(pick.at(0));
        DestroyWindows(); // the windows' datasets stay on one database file
        CreateWindows();
        urzadzenia_form->show();
        schemat_form->ShowDevice(device, QString());
        const double open = BestMs(7, [&] { schemat_form->ShowDevice(device, QString()); });

        const ListDescription list = ListDescription::deviceParts(device);
        const SqlQuery partsQuery{list.statement(), list.params()};
        const SqlQuery rectsQuery = RectanglesQuery(device);
        std::vector<std::string> files;
        PlainRead(sampleDb,
                  {"select file from schematy where id_schematy=?", {SqlValue::number(device.toStdString())}},
                  files);
        const double plainOpen = BestMs(7, [&] {
            PlainRead(sampleDb, partsQuery, texts);
            PlainRead(sampleDb, rectsQuery, texts);
            for (const std::string& f : files)
                QImage(sampleDir + "schemat" + QDir::separator() + QString::fromStdString(f), "JPG");
        });
        size_t rows = 0;
        {
            Statement st(sampleDb, partsQuery.sql);
            st.bindAll(partsQuery.params);
            while (st.step())
                ++rows;
        }
        std::printf("exploded view of device %s: %s drawings, %s rectangles, %zu parts-list rows\n",
                    qPrintable(device), pick.at(2).c_str(), pick.at(1).c_str(), rows);
        Report("open the exploded view (ShowDevice)", open, plainOpen);
        const double memo = BestMs(7, [] { schemat_form->Wyp_liste(); });
        const double plainMemo = BestMs(7, [&] {
            PlainRead(sampleDb, partsQuery, texts);
            PlainRead(sampleDb, rectsQuery, texts);
        });
        Report("  of it: parts list and rectangles", memo, plainMemo);
        const double hit = BestMs(7, [] {
            for (int y = 0; y < 1000; y += 10)
                for (int x = 0; x < 1400; x += 10)
                    schemat_form->SZUKAJ_POZYCJI(x, y);
        });
        std::printf("  hit test with hint: %.3f us a mouse move (14 000 moves)\n", hit * 1000.0 / 14000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-browsing-device: %s\n", e.what());
        rc = 1;
    }
    DestroyWindows();
    return rc;
}
