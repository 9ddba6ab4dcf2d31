#pragma once
// The update window: loads a catalogue update package (unpacked, copied and merged by a worker
// thread, with a log that grows over every run) and a price list. While an update runs the window
// cannot be closed and its Load button is disabled.
#include "base/kvwindow.h"
#include "dataset.h"
#include "update/update_worker.h"

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
namespace Ui {
class rir_form;
}

// Texts of the window that the text table does not hold.
inline constexpr const char* OpenDialogTitle = "Otwórz istniejący plik";
inline constexpr const char* PackageFilter = "ZIP (*.zip)";
inline constexpr const char* PriceListFilter = "CSV (*.csv)";

class Takt_form : public KvWindow {
    Q_OBJECT
public:
    explicit Takt_form(QWidget* parent = nullptr);
    ~Takt_form() override;

    // True from Load until the worker hands the end of its run back.
    bool UpdateRunning() const { return TRWA_RIR; }

    // Asks a running update to stop at its next batch boundary (the batch under way is committed)
    // and waits until the worker has ended. The program calls it when it ends.
    void StopUpdate();

    // Shows a file dialog; true and the chosen file's full path when the user chose one. Tests
    // install their own chooser; nullptr restores the real dialog.
    using FileChooser = std::function<bool(QFileDialog& dialog, QString& path)>;
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(CloseAction& action) override;

private:
    void Button2Click(); // price-list import
    void Button3Click(); // Load of the catalogue group: starts an update
    // The worker's hand-over: a log line, and the end of the run.
    void AppendLog(const QString& line);
    void RunEnded();
    bool ChooseFile(QFileDialog* dialog, QString& path);

    std::unique_ptr<Ui::rir_form> ui;
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* OpenDialog2 = nullptr;
    // The price-list import's dataset on the catalogue database.
    Dataset Sqlite3Dataset4{"Sqlite3Dataset4"};
    bool TRWA_RIR = false;
    // The worker most recently started by Load.
    std::unique_ptr<TMyThread> MYTHREAD;
    FileChooser chooser_;
};

extern Takt_form* rir_form;
