// Write turns at the catalogue: the order of the turns, and the catalogue update's merge and the
// price-list import taking turns batch by batch when both write at once.
#include "write_turn.h"

#include "update/price_list_import.h"
#include "update/table_merge.h"
#include "update_package.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A writer that takes turn after turn until told to stop, as a merge commits batch after batch.
class BusyWriter {
public:
    explicit BusyWriter(std::string file)
        : thread_([this, file = std::move(file)] {
              while (!stop_) {
                  WriteTurn turn(file);
                  ++batches_;
                  std::this_thread::sleep_for(2ms);
              }
          }) {}
    ~BusyWriter() {
        stop_ = true;
        thread_.join();
    }
    int batches() const { return batches_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> batches_{0};
    std::thread thread_;
};

TEST(WriteTurn, AWriterThatAsksGetsTheTurnAfterAtMostOneBatchOfAnother) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/baza11.db";
    BusyWriter busy(file);
    while (busy.batches() < 3)
        std::this_thread::sleep_for(1ms);
    for (int k = 0; k < 20; ++k) {
        const int asked = busy.batches();
        WriteTurn turn(file);
        // The other's batch under way when this one asked, and no other.
        EXPECT_LE(busy.batches() - asked, 1);
        std::this_thread::sleep_for(1ms);
    }
}

TEST(WriteTurn, TurnsGoInTheOrderTheyWereAskedFor) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/baza11.db";
    std::vector<int> order;
    std::atomic<int> waiting{0};
    std::vector<std::thread> writers;
    {
        WriteTurn first(file);
        for (int w = 0; w < 4; ++w) {
            // Each writer asks once the one before it waits.
            writers.emplace_back([&, w] {
                bool counted = false;
                WriteTurn turn(file, [&] {
                    if (!counted)
                        ++waiting;
                    counted = true;
                });
                order.push_back(w);
            });
            while (waiting < w + 1)
                std::this_thread::sleep_for(1ms);
        }
    }
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(WriteTurn, TheSameFileByAnotherSpellingSharesTheTurnsAndAnotherFileDoesNot) {
    QTemporaryDir dir;
    const std::string a = dir.path().toStdString() + "/a.db";
    std::atomic<bool> taken{false}, done{false};
    std::thread holder([&] {
        WriteTurn held(a);
        taken = true;
        while (!done)
            std::this_thread::sleep_for(1ms);
    });
    while (!taken)
        std::this_thread::sleep_for(1ms);
    int waits = 0;
    try {
        WriteTurn same(dir.path().toStdString() + "/./a.db", [&] {
            if (++waits == 5)
                throw std::runtime_error("gave up");
        });
        ADD_FAILURE() << "the turn of a held file was given";
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(waits, 5);
    WriteTurn other(dir.path().toStdString() + "/b.db"); // at once
    done = true;
    holder.join();
}

TEST(WriteTurn, AThreadHoldingTheTurnGetsAnInnerTurnAtOnce) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/a.db";
    WriteTurn outer(file);
    WriteTurn inner(file, [] { throw std::runtime_error("waited for its own turn"); });
}

// A turn leaves the file free for a while after the last one, longer once a writer of another
// program has been met, so that such a writer's next try of the lock finds it free.
TEST(WriteTurn, PausesBetweenTurnsGrowWithTheLastTurnAndWithAnotherProgramsWriter) {
    using us = std::chrono::microseconds;
    EXPECT_EQ(WriteTurn::PauseAfter(us(0), false), us(100));
    EXPECT_EQ(WriteTurn::PauseAfter(us(40000), false), us(5000));
    EXPECT_EQ(WriteTurn::PauseAfter(us(400000), false), us(10000));
    EXPECT_EQ(WriteTurn::PauseAfter(us(1000), true), us(20000));
    EXPECT_EQ(WriteTurn::PauseAfter(us(60000), true), us(60000));
    EXPECT_EQ(WriteTurn::PauseAfter(us(400000), true), us(100000));
    // A long turn, such as a merge batch that went on while no one waited: longer than SQLite's
    // longest sleep between two tries of the lock.
    EXPECT_EQ(WriteTurn::PauseAfter(us(500000), false), us(120000));
    EXPECT_EQ(WriteTurn::PauseAfter(us(10000000), true), us(120000));
}

TEST(WriteTurn, AWriterThatGivesUpWaitingHoldsNoOneBack) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/baza11.db";
    std::atomic<bool> gaveUp{false};
    std::atomic<bool> third{false};
    std::thread late;
    {
        WriteTurn held(file);
        std::thread quitter([&] {
            try {
                WriteTurn turn(file, [] { throw std::runtime_error("stop"); });
            } catch (const std::runtime_error&) {
                gaveUp = true;
            }
        });
        quitter.join();
        late = std::thread([&] {
            WriteTurn turn(file);
            third = true;
        });
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(third);
    }
    late.join();
    EXPECT_TRUE(gaveUp);
    EXPECT_TRUE(third);
}

// The merge of a large package on one thread and a price list on another, both on the catalogue:
// while the merge writes the parts, it writes between every two batches of the import. (Without turns
// the import took the lock again a few microseconds after each commit and the merge waited through
// the whole import, up to its busy timeout.)
TEST(WriteTurn, TheMergeAndThePriceListTakeTurnsBatchByBatch) {
    constexpr int Rows = 30000;
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    demo::writeLargeDatabases(folder, folder + "package.db", {Rows, 300});
    const std::string catalogueFile = folder + "baza11.db";

    std::string text = "code;price\n";
    for (int i = 1; i <= Rows; ++i)
        text += "VT-" + std::to_string(1000000 + i) + ";" + std::to_string(i % 500) + ",5\n";

    Database observer(catalogueFile);
    const auto merged = [&] {
        Statement st(observer, "select count(*) from czesci where remarks = 'Revised'");
        st.step();
        return int(st.columnInt(0));
    };

    std::atomic<bool> mergeDone{false};
    std::string mergeError;
    update::MergeEnd mergeEnd = update::MergeEnd::Stopped;
    std::thread merge([&] {
        try {
            Database catalogue(catalogueFile, true);
            Database package(folder + "package.db", true);
            update::MergeOptions o;
            o.pleaseWait = "wait";
            o.batchRows = 1000;
            o.batchMilliseconds = 20;
            mergeEnd = update::MergeCatalogue(catalogue, package, o, [](const std::string&) {});
        } catch (const std::exception& e) {
            mergeError = e.what();
        }
        mergeDone = true;
    });
    while (merged() == 0 && !mergeDone)
        std::this_thread::sleep_for(1ms);

    // After each batch of the import: the parts merged so far, and whether the merge was still under
    // way.
    std::vector<std::pair<int, bool>> samples;
    price_list::Options o;
    o.batchRows = 1000;
    o.afterBatch = [&] { samples.emplace_back(merged(), !mergeDone); };
    Database db(catalogueFile);
    QBuffer buffer;
    buffer.setData(text.data(), qsizetype(text.size()));
    buffer.open(QIODevice::ReadOnly);
    const price_list::Result r = price_list::Import(buffer, "prices.csv", db, o);
    merge.join();
    ASSERT_EQ(mergeError, "");
    EXPECT_EQ(mergeEnd, update::MergeEnd::Finished);
    EXPECT_EQ(r.lines, Rows);

    const int mergedInAll = merged();
    int interleaved = 0;
    for (size_t k = 1; k < samples.size(); ++k) {
        if (!samples[k].second || samples[k].first == mergedInAll)
            break; // the merge has written its last part
        EXPECT_GT(samples[k].first, samples[k - 1].first)
            << "no batch of the merge between import batches " << k - 1 << " and " << k;
        ++interleaved;
    }
    EXPECT_GE(interleaved, 3);
    // Every part of the list that the merge kept has its price. A part that the merge deleted after
    // the import had written it counts as written but is no longer there.
    const std::string listed = "select count(*) from czesci where id_czesci <= " + std::to_string(Rows);
    Statement kept(observer, listed);
    ASSERT_TRUE(kept.step());
    Statement priced(observer, listed + " and price = id_czesci % 500 + 0.5");
    ASSERT_TRUE(priced.step());
    EXPECT_EQ(priced.columnInt(0), kept.columnInt(0));
    EXPECT_GE(r.partsUpdated, kept.columnInt(0));
}

} // namespace
