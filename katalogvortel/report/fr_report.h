#pragma once
// The report component of the report data module: a loaded template, the datasets offered to it,
// preparing its pages and showing them in the preview or printing them.
#include "report/report_engine.h"

class TfrReport {
public:
    // The datasets offered to the template's bands and field references.
    ReportData Data;

    // Loads a template file; throws ReportError naming the file when it cannot be read. A loaded
    // template replaces the previous one with every change the program made to it.
    void LoadFromFile(const QString& fileName);
    bool Loaded() const { return loaded_; }

    // The loaded template's object of that name (letter case ignored), or nullptr.
    ReportObject* FindObject(const QString& name);
    ReportTemplate& Template() { return template_; }

    // Lays the pages out; false when that fails (LastError() says why).
    bool PrepareReport();
    const PreparedReport& Prepared() const { return prepared_; }
    const QString& LastError() const { return lastError_; }

    // The prepared pages in the modal preview (returns when it is closed), or on the default printer.
    void ShowPreparedReport();
    void PrintPreparedReport();

private:
    ReportTemplate template_;
    bool loaded_ = false;
    PreparedReport prepared_;
    QString lastError_;
};
