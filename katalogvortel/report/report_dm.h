#pragma once
// The report data module: turns one print request into reports. For each report it loads a
// template from reps/, writes the texts of the language in use and the device name into memo
// objects found by name, converts a part photo or an exploded-view drawing into temp/repImg.bmp and
// loads it into the template's picture object, then previews the filled report or prints it.
// The print-choice dialog creates one module per print run, sets its public fields, calls its
// operations and frees it; while it lives the global ReportDM refers to it.
#include "dataset.h"
#include "report/fr_report.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TReportDM : public QObject {
    Q_OBJECT
public:
    // Made with the application object as owner; runs DataModuleCreate.
    explicit TReportDM(QObject* owner = nullptr);
    ~TReportDM() override;

    // Components.
    TfrReport frReport1;                        // main dataset frDBDataSet1
    Dataset Sqlite3Dataset1{"Sqlite3Dataset1"}; // the parts of the list, or the part of the card
    Dataset Sqlite3Dataset2{"Sqlite3Dataset2"}; // the devices that use the part of the card
    ReportDatasetBinding frDBDataSet1;          // reads Sqlite3Dataset1
    ReportDatasetBinding frDBDataSet2;          // reads Sqlite3Dataset2

    QString RIR_ID_URZADZENIA; // device whose parts list is printed
    QString ID_CZESCI;         // part whose card is printed
    QString HEADERTEXT;        // device name printed in the parts list
    bool BPRINT = false;       // true: print directly; false: preview

    void DataModuleCreate(QObject* SENDER);
    void ACTIVATEDATA(bool BOOL);
    void ACTIVATEDATACZESCI(bool BOOL);
    void DOPRINT();
    void SCHOWSCHEMATTAB();
    void SHOWCZESCI(const QString& PICTNAME);
    void ADDPICT(const QString& PICTNAME);
    void SHOWREPPICTURES();
    void SHOWREPPICTURE(const QString& PICTNAME);

    // Every report of this module loads `fileName` instead of its own template from reps/ (the
    // render-report tool checks a template this way).
    void UseTemplateFile(const QString& fileName) { templateOverride_ = fileName; }

private:
    void LoadTemplate(const QString& relativeName);
    void FillMemo(const QString& name, const QString& text);
    ReportObject* PictureObject(const QString& name);
    void MakeTempFolder();
    QString TempImagePath() const;

    QStringList PICTNAMES;
    QString SCHEMATDIRNAME;
    QString TEMPDIRNAME;
    QString TEMPIMAGENAME;
    QString REPORTFILENAME;
    QString REPORTSCHEMATLISTFILENAME;
    QString REPORTCZESCIFILENAME;

    QString templateOverride_;
};

// The module of the print run under way, or nullptr.
extern TReportDM* ReportDM;
