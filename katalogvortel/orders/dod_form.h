#pragma once
// The order window: composes the one open order from part codes handed over by other windows (or
// typed into the code box), shows its lines and totals, and keeps the purchaser data in "zam.dat".
#include "dataset.h"
#include "orders/order_mail.h"
#include "orders/order_print.h"
#include "shell/kvwindow.h"
#include "ui_dod_form.h"
#include "widgets/dataset_model.h"

#include <QChar>
#include <QString>

#include <memory>

class QPlainTextEdit;

class Tdod_form : public KvWindow {
    Q_OBJECT
public:
    explicit Tdod_form(QWidget* parent = nullptr);
    ~Tdod_form() override;

    Ui::dod_form ui;

    // Part code to look up at the next showing; empty = none.
    QString RIR_CODE;
    // Id of the open order as read from the database.
    QString RIR_ID_ZAMOWIENIE;
    // Mode of Button2: 0 adds a line, 1 applies a changed quantity to the current line.
    int FORM_STAN = 0;
    // True when the part code is empty or was not found.
    bool KOD_NIEZNANY = false;

    Dataset PomDataset{"PomDataset"};
    Dataset ZamowienieDataset{"ZamowienieDataset"};
    Dataset Zamowienie_eDataset{"Zamowienie_eDataset"};
    Dataset Sqlite3Dataset1{"Sqlite3Dataset1"};

    // Loads the open order, creating one with the next free number when none exists.
    void WYP_ZAM();
    // Stores the totals from the lines, renumbers the lines 1..n and reloads the order.
    void LICZ_SUM();
    // Closes the open order into the archive and opens the next one.
    void ZAK_ZAM();
    // Looks RIR_CODE up in the parts (following one replacement code); true when found.
    bool WYP_DANE();

    // Handlers.
    void Button1Click(); // order by e-mail
    void Button2Click(); // add to order / apply quantity
    void Button3Click(); // print order
    void Button4Click(); // delete the current line
    void Button5Click(); // exit
    void Button6Click(); // change quantity
    void Button7Click(); // load from the archive
    void Button8Click(); // look the typed code up
    void Edit2EditingDone();
    void Memo1KeyPress(QChar& Key);
    void Memo2KeyPress(QChar& Key);

    // The open order's texts as the e-mail and the printed order take them. Walks the lines
    // dataset from its first row to its end.
    OrderSheet CurrentSheet();
    // How the e-mail reaches the desktop and how the print dialog runs (tests replace them).
    void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
    void SetPrintDialogRunner(PrintDialogRunner runner) { printDialogRunner_ = std::move(runner); }

    // The lines grid's model (column titles, display formats).
    DatasetModel* LinesModel() const { return linesModel_.get(); }

protected:
    void FormShow() override;
    void FormClose(CloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetCaptions();
    void ShowHeader();
    void StoreHeaderFromLines();
    // The quantity box's value as a whole number; throws when its text is none.
    long long Quantity() const;
    void MemoKeyPress(QPlainTextEdit* memo, QChar& key);
    void ArchiveClosed();
    // Cuts what was inserted (pasted, dropped, composed) beyond the length limit, from the inserted
    // text itself; text that was already there, and the purchaser data loaded from "zam.dat", stay
    // whole.
    void LimitMemo(QPlainTextEdit* memo);

    // A memo's length at its last change and where the text inserted since then ends (-1: none).
    struct MemoEdit {
        int length = 0;
        int insertedEnd = -1;
    };
    MemoEdit& MemoEditOf(const QPlainTextEdit* memo) { return memoEdits_[memo == ui.Memo1 ? 0 : 1]; }
    MemoEdit memoEdits_[2];
    // True while the purchaser data are loaded from "zam.dat": the file's text is taken whole.
    bool loadingPurchaser_ = false;

    UrlOpener urlOpener_;
    PrintDialogRunner printDialogRunner_;

    // Declared after the datasets it shows, so that it goes first.
    std::unique_ptr<DatasetModel> linesModel_;
};

extern Tdod_form* dod_form;

// Lines of a memo as it displays them (wrapped lines count; a last empty line does not).
int DisplayedLineCount(const QPlainTextEdit* memo);

// Most characters a purchaser or remarks memo holds.
constexpr int MemoMaxLength = 160;
// Most lines Enter may start in those memos.
constexpr int MemoMaxLines = 4;
