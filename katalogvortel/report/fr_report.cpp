/*
 * Wraps the report engine: LoadFromFile fills template_, PrepareReport lays template_ and Data out
 * into prepared_, and the show and print calls pass on whatever prepared_ holds. After a new load
 * or a failed preparation, that is a default PreparedReport. Engine and database errors end up in
 * LastError() instead of leaving as exceptions.
 */
#include "report/fr_report.h"

#include "base/message_texts.h"
#include "database.h"
#include "report/report_preview.h"

#include <QDebug>

void TfrReport::LoadFromFile(const QString& fileName) {
    // Cleared before loading so that a load that throws leaves nothing loaded and FindObject
    // returns nullptr.
    loaded_ = false;
    template_ = LoadReportTemplate(fileName);
    loaded_ = true;
    prepared_ = PreparedReport();
}

ReportObject* TfrReport::FindObject(const QString& name) {
    return loaded_ ? template_.FindObject(name) : nullptr;
}

bool TfrReport::PrepareReport() {
    prepared_ = PreparedReport();
    lastError_.clear();
    if (!loaded_) {
        lastError_ = texts::NoReportTemplate();
        return false;
    }
    try {
        prepared_ = ::PrepareReport(template_, Data);
        // What the template's author should know goes to the program's log, a line each.
        for (const QString& w : std::as_const(prepared_.warnings))
            qWarning().noquote() << w;
        return true;
    } catch (const ReportError& e) {
        lastError_ = QString::fromUtf8(e.what());
    } catch (const DbError& e) {
        lastError_ = QString::fromUtf8(e.what());
    }
    return false;
}

void TfrReport::ShowPreparedReport() {
    ShowReportPreview(prepared_);
}

void TfrReport::PrintPreparedReport() {
    PrintReportDirect(prepared_);
}
