#pragma once
// The update worker: one thread per Load that runs one update pass. It touches no control: each log
// line is handed to the window, which appends it on its own thread while the worker waits, and the
// end of the run is handed over the same way, also after an error (written to the log first).
#include "update/update_pass.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class TMyThread : public QThread {
    Q_OBJECT
public:
    // Run on the thread of `receiver`, in the order the worker hands them over.
    struct HandOver {
        std::function<void(const QString& line)> appendLine;
        std::function<void()> runEnded;
    };

    TMyThread(QString packagePath, update::PassSite site, QObject* receiver, HandOver handOver,
              update::PassSettings settings = {});
    ~TMyThread() override;

    // Asks the run to stop at its next batch boundary (the batch under way is committed) and stops
    // waiting for log lines to be taken. Safe from any thread.
    void RequestStop();

    // The error line that ends a run that failed.
    static QString ErrorLine(const QString& message);

protected:
    // The run method: one update pass, then the end of the run.
    void run() override;

private:
    struct Shared;
    void handLine(const std::string& line);
    void handEnd();

    QString packagePath_;
    update::PassSite site_;
    update::PassSettings settings_;
    QObject* receiver_;
    HandOver handOver_;
    std::shared_ptr<Shared> shared_;
};
