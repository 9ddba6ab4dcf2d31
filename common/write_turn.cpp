#include "write_turn.h"

#include "database.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The writers of one file, as tickets: a writer draws the next ticket and writes while its ticket is
// served. A writer that stopped waiting leaves its ticket behind, and the queue passes over it.
struct WriteTurn::Queue {
    std::mutex mutex;
    std::condition_variable served;
    std::uint64_t nextTicket = 0;
    std::uint64_t serving = 0;
    std::set<std::uint64_t> abandoned;
    // The last turn: when it began and ended; until when writers of other programs count as lately met.
    Clock::time_point grantedAt;
    Clock::time_point releasedAt;
    bool released = false;
    Clock::time_point otherWriterUntil;

    // The turn goes to the next ticket still waiting. Called with the mutex held.
    void advance() {
        ++serving;
        while (abandoned.erase(serving) > 0)
            ++serving;
        served.notify_all();
    }
    void abandon(std::uint64_t ticket) {
        if (serving == ticket)
            advance();
        else
            abandoned.insert(ticket);
    }
};

namespace {

// How long writers of another program count as met lately.
constexpr auto OtherWriterMemory = std::chrono::seconds(10);

std::string fileKey(const std::string& databaseFile) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::weakly_canonical(databaseFile, error);
    if (error)
        path = std::filesystem::absolute(databaseFile, error).lexically_normal();
    return error ? databaseFile : path.string();
}

std::shared_ptr<WriteTurn::Queue> queueOf(const std::string& databaseFile) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<WriteTurn::Queue>> queues;
    const std::string key = fileKey(databaseFile);
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(queues, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<WriteTurn::Queue>& slot = queues[key];
    std::shared_ptr<WriteTurn::Queue> queue = slot.lock();
    if (!queue) {
        queue = std::make_shared<WriteTurn::Queue>();
        slot = queue;
    }
    return queue;
}

// The queues whose turn this thread holds.
thread_local std::vector<const WriteTurn::Queue*> heldHere;

bool holdsHere(const WriteTurn::Queue* queue) {
    return std::find(heldHere.begin(), heldHere.end(), queue) != heldHere.end();
}

} // namespace

microseconds WriteTurn::PauseAfter(microseconds held, bool otherWriterLately) {
    // After a long turn the file stays free for longer than SQLite's own busy timeout sleeps between
    // two tries: a writer of another program that waits that way gets in after at most one such turn.
    if (held >= milliseconds(500))
        return milliseconds(120);
    if (otherWriterLately)
        return std::clamp(held, microseconds(milliseconds(20)), microseconds(milliseconds(100)));
    return std::clamp(held / 8, microseconds(100), microseconds(milliseconds(10)));
}

WriteTurn::WriteTurn(const std::string& databaseFile, const std::function<void()>& whileWaiting)
    : queue_(queueOf(databaseFile)) {
    if (holdsHere(queue_.get())) {
        nested_ = true;
        return;
    }
    std::unique_lock<std::mutex> lock(queue_->mutex);
    const std::uint64_t ticket = queue_->nextTicket++;
    // Served, and the file left free long enough after the last turn.
    const auto ready = [&] {
        if (queue_->serving != ticket)
            return false;
        if (!queue_->released)
            return true;
        const Clock::time_point now = Clock::now();
        const auto held = std::chrono::duration_cast<microseconds>(queue_->releasedAt - queue_->grantedAt);
        return now - queue_->releasedAt >= PauseAfter(held, now < queue_->otherWriterUntil);
    };
    while (!ready()) {
        if (queue_->served.wait_for(lock, milliseconds(1), ready))
            break;
        if (!whileWaiting)
            continue;
        lock.unlock();
        try {
            whileWaiting();
        } catch (...) {
            lock.lock();
            queue_->abandon(ticket);
            throw;
        }
        lock.lock();
    }
    queue_->grantedAt = Clock::now();
    heldHere.push_back(queue_.get());
}

WriteTurn::~WriteTurn() {
    if (nested_)
        return;
    heldHere.erase(std::find(heldHere.begin(), heldHere.end(), queue_.get()));
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->releasedAt = Clock::now();
    queue_->released = true;
    queue_->advance();
}

namespace {
// The writers waiting in `queue`, besides the one served. Called with the mutex held.
int waitingIn(const WriteTurn::Queue& queue) {
    const std::uint64_t queued = queue.nextTicket - queue.serving;
    const std::uint64_t gone = queue.abandoned.size();
    return queued > gone ? int(queued - gone) - 1 : 0; // the one served writes
}
} // namespace

int WriteTurn::Waiting(const std::string& databaseFile) {
    const std::shared_ptr<Queue> queue = queueOf(databaseFile);
    std::lock_guard<std::mutex> lock(queue->mutex);
    return waitingIn(*queue);
}

bool WriteTurn::OthersWaiting() const {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    return waitingIn(*queue_) > 0;
}

bool WriteTurn::OtherWriterLately() const {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    return Clock::now() < queue_->otherWriterUntil;
}

void WriteTurn::NoteOtherWriter() {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->otherWriterUntil = Clock::now() + OtherWriterMemory;
}

WriteTransaction::WriteTransaction(Database& db, const std::function<void()>& whileWaiting)
    : turn_(db.fileName(), whileWaiting), db_(db) {
    // Inside a transaction of its own already (the outer turn's), this one is part of it.
    if (!sqlite3_get_autocommit(db_.handle()))
        return;
    const std::uint64_t waitsBefore = db_.busyWaits();
    db_.exec("BEGIN IMMEDIATE");
    open_ = true;
    if (db_.busyWaits() != waitsBefore)
        turn_.NoteOtherWriter();
}

WriteTransaction::~WriteTransaction() {
    if (open_ && !sqlite3_get_autocommit(db_.handle()))
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit() {
    if (!open_)
        return;
    db_.exec("COMMIT");
    open_ = false;
}
