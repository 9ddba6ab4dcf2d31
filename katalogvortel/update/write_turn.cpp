#include "update/write_turn.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

// The writers of one file, as tickets: a writer draws the next ticket and writes while its ticket is
// served. A writer that stopped waiting leaves its ticket behind, and the queue passes over it.
struct WriteTurn::Queue {
    std::mutex mutex;
    std::condition_variable served;
    std::uint64_t nextTicket = 0;
    std::uint64_t serving = 0;
    std::set<std::uint64_t> abandoned;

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

} // namespace

WriteTurn::WriteTurn(const std::string& databaseFile, const std::function<void()>& whileWaiting)
    : queue_(queueOf(databaseFile)) {
    std::unique_lock<std::mutex> lock(queue_->mutex);
    const std::uint64_t ticket = queue_->nextTicket++;
    if (!whileWaiting) {
        queue_->served.wait(lock, [&] { return queue_->serving == ticket; });
        return;
    }
    while (queue_->serving != ticket) {
        if (queue_->served.wait_for(lock, std::chrono::milliseconds(1),
                                    [&] { return queue_->serving == ticket; }))
            return;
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
}

WriteTurn::~WriteTurn() {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->advance();
}
