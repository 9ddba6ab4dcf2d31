// bench-browsing-device: two timings of the browsing windows, each beside the best plain alternative.
//  1. Listing every device of a catalogue of 5 000 devices and 100 000 parts into the device list
//     (the statement, the list items and making the first device current), from the root group each
//     time, against bare SQLite stepping the same statement and keeping the shown columns (name and
//     id) in a vector; seven interleaved rounds (--rounds N), medians, the listed devices checked on
//     both sides by a hash; then the same listing until the window has painted it.
//  2. Opening the exploded view of the sample installation's device with the most drawings and
//     rectangles (parts list, rectangles, drawings decoded, show/close/show), against bare SQLite
//     reading the same two statements plus decoding the same drawings with QImage.
//   bench-browsing-device [--parts N] [--devices N] [--rounds N]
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

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sys/resource.h>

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

// Both sides of an interleaved measure: the median of each, in milliseconds.
std::pair<double, double> InterleavedMs(int runs, const std::function<void()>& ours,
                                        const std::function<void()>& plain) {
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        for (auto [work, out] : {std::pair{&ours, &a}, std::pair{&plain, &b}}) {
            const auto t = Clock::now();
            (*work)();
            out->push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        }
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

std::uint64_t Hash(std::uint64_t h, std::string_view text) {
    for (char c : text)
        h = (h ^ std::uint8_t(c)) * 1099511628211ull;
    return (h ^ 0xff) * 1099511628211ull;
}

void PointAt(const QString& folder) {
    KATALOGPROGRAMU = folder;
    BAZA_KAT = folder;
}

} // namespace

int main(int argc, char** argv) {
    const bench::CatalogueSize size = bench::catalogueSizeFrom(argc, argv);
    const int parts = size.parts, devices = size.devices;
    int rounds = 7;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    // The large catalogue comes from a child process, so that the generator's time and memory stay out
    // of the process that is measured.
    QTemporaryDir large, sample;
    const QString largeDir = large.path() + QDir::separator();
    const QString sampleDir = sample.path() + QDir::separator();
    auto t = Clock::now();
    if (!bench::generateInChild(largeDir.toStdString(), size, "bench-browsing-device"))
        return 1;
    std::printf("large catalogue: %d parts, %d devices (no pictures), in %.1f s\n", parts, devices,
                std::chrono::duration<double>(Clock::now() - t).count());

    qputenv("QT_QPA_PLATFORM", "offscreen");
    KvApplication app(argc, argv);
    InitParametry();
    msg::SetResponder([](const msg::Box& box) {
        std::fprintf(stderr, "bench-browsing-device: box: %s\n", qPrintable(box.text));
        return true;
    });
    t = Clock::now();
    demo::writeStartPicture(largeDir.toStdString());
    demo::writeNoPhotoPicture(largeDir.toStdString());
    demo::generate(demo::Options{sampleDir.toStdString()}); // the sample installation, with pictures
    std::printf("the sample installation, in %.1f s\n",
                std::chrono::duration<double>(Clock::now() - t).count());

    CreateWindows();
    int rc = 0;
    try {
        // 1. Every device of the large catalogue: the root group lists all groups.
        PointAt(largeDir);
        Database largeDb(DatabasePath().toStdString(), true); // one thread, as the window's datasets
        urzadzenia_form->show(); // builds the tree; the root group becomes current
        const QString rootGroup = urzadzenia_form->RIR_ID_GRU;
        auto* listView = urzadzenia_form->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        if (!listView)
            throw std::runtime_error("the device window lacks ListView1");
        // Each listing makes its first device current, which makes that device's group the current
        // one: every run starts from the root group again.
        const auto listEvery = [&] {
            urzadzenia_form->RIR_ID_GRU = rootGroup;
            urzadzenia_form->wyp_liste();
        };
        DeviceListFilter filter;
        filter.currentGroup = rootGroup;
        const SqlQuery q = *DeviceListQuery(filter);
        std::vector<std::string> shown;
        const auto plainList = [&] {
            Statement st(largeDb, q.sql);
            st.bindAll(q.params);
            const int description = 2, id = 0; // urzadzenia.*: id_urzadzenia, id_grupy, description
            shown.clear();
            while (st.step()) {
                shown.push_back(st.columnText(description));
                shown.push_back(st.columnText(id));
            }
        };
        listEvery();
        plainList();
        const auto [ours, plain] = InterleavedMs(rounds, listEvery, plainList);
        const int listed = urzadzenia_form->ILE_U;
        std::uint64_t listedHash = 1469598103934665603ull, plainHash = listedHash;
        for (int i = 0; i < listView->topLevelItemCount(); ++i)
            for (int c : {0, 1}) // the name and the hidden id
                listedHash = Hash(listedHash, listView->topLevelItem(i)->text(c).toStdString());
        for (const std::string& t : shown)
            plainHash = Hash(plainHash, t);
        std::printf("device list of the root group %s: %d devices listed, %zu read bare; same devices: %s\n",
                    qPrintable(rootGroup), listed, shown.size() / 2, listedHash == plainHash ? "yes" : "NO");
        if (listed != devices || listedHash != plainHash)
            rc = 1;
        Report("wyp_liste, every device (interleaved medians)", ours, plain);
        std::printf("  %.2f us a device; goal: ratio at most 1.5\n", ours * 1000.0 / std::max(1, listed));
        // The same listing until the window has painted it, as the user waits for it: the painting
        // of the visible rows and the panel is about the same for any number of devices.
        const auto listPainted = [&] {
            listEvery();
            QCoreApplication::processEvents();
        };
        const auto [painted, plainAgain] = InterleavedMs(rounds, listPainted, plainList);
        Report("  the same until painted (interleaved medians)", painted, plainAgain);

        // 2. The sample device with the most drawings, then the most rectangles.
        std::vector<std::string> texts;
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
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the process: %.1f MiB\n", usage.ru_maxrss / 1024.0);
    DestroyWindows();
    return rc;
}
