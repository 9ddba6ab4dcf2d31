#pragma once
// The order window: composes the one open order from part codes handed over by other windows (or
// typed into the code box), shows its lines and totals, and keeps the purchaser data in "zam.dat".
#include "base/kvwindow.h"
#include "dataset.h"
#include "orders/order_mail.h"
#include "orders/order_print.h"
#include "widgets/dataset_model.h"

#include <QString>

#include <memory>

namespace Ui {
class dod_form;
}

class Tdod_form : public KvWindow {
    Q_OBJECT
public:
    explicit Tdod_form(QWidget* parent = nullptr);
    ~Tdod_form() override;

    // Shows the window for the part `code` (empty: none), which it looks up as it is shown.
    void ShowForCode(const QString& code);

    // The program is ending: purchaser data typed into the window, while it is shown, go to
    // "zam.dat" as at closing. Throws OrderError when the file cannot be written.
    void ProgramEnding();

    // Part code to look up at the next showing; empty = none. Other windows hand a code over by
    // setting it before they show the window.
    QString RIR_CODE;
    // Id of the open order as read from the database.
    QString RIR_ID_ZAMOWIENIE;
    // Mode of Button2: 0 adds a line, 1 applies a changed quantity to the current line.
    int FORM_STAN = 0;
    // True when the part code is empty or was not found.
    bool KOD_NIEZNANY = false;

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
    // The mail program of the order `id` (number `number`), counted as handed over, failed after all:
    // the order is put back to open unless it has moved on; the user is told either way.
    void MailNotHandedOver(const QString& id, const QString& number);

    // The open order's texts as the e-mail and the printed order take them. Walks the lines
    // dataset from its first row to its end.
    OrderSheet CurrentSheet();
    // How the e-mail reaches the desktop and how the print dialog runs (tests replace them).
    void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
    void SetPrintDialogRunner(PrintDialogRunner runner) { printDialogRunner_ = std::move(runner); }
    // How the laid-out pages reach the chosen printer (tests replace it to read the pages).
    void SetPagePainter(OrderPagePainter painter) { pagePainter_ = std::move(painter); }

    // The open order's lines as the grid shows them; its cursor is the grid's current line.
    const Dataset& LinesDataset() const { return Zamowienie_eDataset; }

protected:
    void FormShow() override;
    void FormClose(CloseAction& action) override;

private:
    void SetCaptions();
    void ShowHeader();
    // FORM_STAN 0 with the button's caption "Add to order", enabled or not.
    void SetAddMode(bool enabled);
    // "Order by e-mail", "Print order", "Delete" and "Change quantity" follow the open order's
    // lines: enabled exactly while the lines dataset is open with at least one line.
    void FollowLines();
    // Loads the open order when no open order is loaded (the last load failed).
    void RequireOpenOrder();
    // Closes the order into the archive together with `handOver` (mail or printer); the order
    // stays open when the hand-over fails. False when it failed.
    bool CloseOrderAfter(const std::function<bool()>& handOver, const QString& doneButNotArchived);
    void CodeEdited();
    // The quantity box's value as a whole number; throws OrderError when its text is none.
    long long Quantity() const;
    void ArchiveClosed();

    std::unique_ptr<Ui::dod_form> ui;

    // All four work on the catalogue database, bound once when the window is made.
    Dataset PomDataset{"PomDataset"};                   // statements and one-value queries
    Dataset ZamowienieDataset{"ZamowienieDataset"};     // the open order's header
    Dataset Zamowienie_eDataset{"Zamowienie_eDataset"}; // the open order's lines
    Dataset Sqlite3Dataset1{"Sqlite3Dataset1"};         // the part looked up

    UrlOpener urlOpener_;
    PrintDialogRunner printDialogRunner_;
    OrderPagePainter pagePainter_;

    // Declared after the datasets it shows, so that it goes first.
    std::unique_ptr<DatasetModel> linesModel_;
};

extern Tdod_form* dod_form;
