/*
 * Runs one update pass on a thread of its own and hands each log line to the receiver's thread,
 * blocking until that line is appended or a stop is asked for. The worker and its posted lambdas
 * share the line counters and the stop flag through a shared pointer, so a lambda that runs after
 * the worker is gone still finds them. A caught exception becomes one error line, and then the end
 * of the run is handed over.
 */
#include "update/update_worker.h"

#include "base/message_texts.h"
#include "caught_exception.h"

#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <mutex>

// What the worker and the lines it posted share; outlives the worker when a posted line runs late.
struct TMyThread::Shared {
    std::mutex mutex;
    std::condition_variable taken;
    // Line numbers: posted counts the lines handed over, and appended is the number of the last
    // line the receiver appended.
    std::uint64_t posted = 0;
    std::uint64_t appended = 0;
    std::atomic<bool> stop{false};
};

TMyThread::TMyThread(QString packagePath, update::PassSite site, QObject* receiver, HandOver handOver,
                     update::PassSettings settings)
    : packagePath_(std::move(packagePath)), site_(std::move(site)), settings_(std::move(settings)),
      receiver_(receiver), handOver_(std::move(handOver)), shared_(std::make_shared<Shared>()) {}

TMyThread::~TMyThread() {
    // The stop releases a handLine that is blocked in its wait, so the wait for the thread can
    // return.
    RequestStop();
    wait();
}

void TMyThread::RequestStop() {
    {
        // The flag is set under the mutex so that a waiter checking its predicate cannot miss the
        // notification.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->taken.notify_all();
}

QString TMyThread::ErrorLine(const QString& message) {
    return texts::UpdateStopped(message);
}

void TMyThread::handLine(const std::string& line) {
    if (shared_->stop)
        return;
    std::uint64_t number = 0;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        number = ++shared_->posted;
    }
    // The copy keeps Shared alive for a lambda that runs late.
    std::shared_ptr<Shared> shared = shared_;
    auto append = handOver_.appendLine;
    QMetaObject::invokeMethod(
        receiver_,
        [shared, append, number, text = QString::fromStdString(line)] {
            append(text);
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->appended = number;
            }
            shared->taken.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->taken.wait(lock, [&] { return shared_->appended >= number || shared_->stop; });
}

void TMyThread::handEnd() {
    // A run that was asked to stop has been ended by the window already; a later run may be under
    // way when this arrives.
    QMetaObject::invokeMethod(
        receiver_,
        [shared = shared_, ended = handOver_.runEnded] {
            if (!shared->stop)
                ended();
        },
        Qt::QueuedConnection);
}

void TMyThread::run() {
    const update::LogSink log = [this](const std::string& line) { handLine(line); };
    const update::StopCheck stop = [shared = shared_] { return shared->stop.load(); };
    const auto caught = catchException(
        [&] { update::RunUpdatePass(packagePath_.toStdString(), site_, log, stop, settings_); });
    // If a stop was asked for, handLine drops this line.
    if (caught)
        handLine(
            ErrorLine(caught->hasMessage ? texts::CaughtText(*caught) : texts::UnknownError()).toStdString());
    handEnd();
}
