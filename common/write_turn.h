#pragma once
// Turns at writing one database file among the writers of this program: the catalogue update's
// merge on its worker, the price-list import on the user-interface thread, the order window and the
// part card write the catalogue each in transactions of their own, and each transaction waits for a
// turn of its own; the turns go in the order they were asked for.
//
// SQLite's lock alone keeps no order: a writer that waits polls the lock, and a writer that commits
// batch after batch takes it again a few microseconds after it let it go, so the other one could
// wait until its busy timeout ran out and fail on a locked database. With turns, a writer that asks
// while another writes gets the next turn, and none waits longer than one batch of another.
//
// Writers in other programs meet only SQLite's lock and try it again now and then while they wait
// (SQLite's own busy timeout sleeps up to 100 ms between two tries). So a turn does not follow the
// last one at once: it leaves the file free for a fraction of the time the last one held it, and
// for as long as the last one held it (at least 20 ms, at most 100 ms) while a writer of another
// program has been met lately; after a turn of half a second or more, for 120 ms. Such a writer's
// next try then finds the file free.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class Database;

class WriteTurn {
public:
    // Waits for the turn at `databaseFile` (any spelling of the file's path: it is made absolute and
    // canonical). While it waits it calls `whileWaiting`, if given, about every millisecond; what
    // that throws leaves the wait, the turn given up. A thread that holds the turn at the file
    // already has it at once (the inner turn is part of the outer one).
    explicit WriteTurn(const std::string& databaseFile, const std::function<void()>& whileWaiting = {});
    // Hands the turn to the writer that asked next.
    ~WriteTurn();
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

    // A writer of another program held the file when this turn began to write: the next turns
    // leave the file free for longer, for some seconds.
    void NoteOtherWriter();

    // How many writers wait for their turn at `databaseFile` now.
    static int Waiting(const std::string& databaseFile);
    // While this turn is held: whether another writer waits for its turn at the file, and whether a
    // writer of another program has been met lately. A writer that holds its turn long asks both.
    bool OthersWaiting() const;
    bool OtherWriterLately() const;

    // How long a turn leaves the file free after one that held it for `held`.
    static std::chrono::microseconds PauseAfter(std::chrono::microseconds held, bool otherWriterLately);

    struct Queue;

private:
    std::shared_ptr<Queue> queue_;
    bool nested_ = false;
};

// A write transaction in a write turn of its own: waits for the turn, then begins with the write lock
// taken (BEGIN IMMEDIATE), so that it never waits for a lock in the middle. Destroying it uncommitted
// rolls back. Throws DbError when the transaction cannot begin or commit (locked past the busy
// timeout, read-only file).
class WriteTransaction {
public:
    explicit WriteTransaction(Database& db, const std::function<void()>& whileWaiting = {});
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit();

    // See WriteTurn: another writer of this program waits, a writer of another program was met.
    bool OthersWaiting() const { return turn_.OthersWaiting(); }
    bool OtherWriterLately() const { return turn_.OtherWriterLately(); }

private:
    WriteTurn turn_; // given up after the transaction has ended
    Database& db_;
    bool open_ = false;
};
