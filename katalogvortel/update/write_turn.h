#pragma once
// Turns at writing one database file among the writers of this program: the catalogue update's
// merge on its worker and the price-list import on the user-interface thread write the catalogue in
// short batches, each batch in a turn of its own, and the turns go in the order they were asked for.
//
// SQLite's lock alone keeps no order: a writer that waits polls the lock, and a writer that commits
// batch after batch takes it again a few microseconds after it let it go, so the other one could
// wait until its busy timeout ran out and fail on a locked database. With turns, a writer that asks
// while the other writes gets the next turn, and neither waits longer than one batch of the other.
// Writers in other programs still meet only SQLite's lock and its busy timeout.
#include <functional>
#include <memory>
#include <string>

class WriteTurn {
public:
    // Waits for the turn at `databaseFile` (any spelling of the file's path: it is made absolute and
    // canonical). While it waits it calls `whileWaiting`, if given, about every millisecond; what
    // that throws leaves the wait, the turn given up.
    explicit WriteTurn(const std::string& databaseFile, const std::function<void()>& whileWaiting = {});
    // Hands the turn to the writer that asked next.
    ~WriteTurn();
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

    struct Queue;

private:
    std::shared_ptr<Queue> queue_;
};
