#pragma once
// The print-choice dialog: the user ticks what to print (a device's parts list and its exploded-view
// drawings, or one part card) and starts a print run. Every run creates its own report data module,
// produces the ticked reports one after another and frees the module; the dialog stays open for
// another run. A dialog belongs to the window that created it and goes with it.
#include "base/kvwindow.h"

#include <QPoint>
#include <QStringList>

#include <memory>

namespace Ui {
class WydrukForm;
}

enum class TWYDRUKTYPE { ESCHEMAT = 0, ECZESCI = 1 };

class TWydrukForm : public KvWindow {
    Q_OBJECT
public:
    // A device print: the parts list of device PAKT_ID_URZADZENIA headed UNAME, and the drawings
    // that the caller adds to NAMESLIST before showing the dialog.
    static TWydrukForm* CREATE(QWidget* AOWNER, const QString& PAKT_ID_URZADZENIA, const QString& UNAME);
    // A part-card print of part PID_CZESCI with the photo file FILENAME (full path; may be missing).
    static TWydrukForm* CREATECZESCI(QWidget* AOWNER, const QString& PID_CZESCI, const QString& FILENAME);
    ~TWydrukForm() override;

    // File names of the device's drawings, in the order in which they are offered.
    QStringList NAMESLIST;

    // Shows the dialog application-modal and returns at once, at kDesignPosition when the whole
    // dialog fits on a screen there.
    void ShowModal();
    static constexpr QPoint kDesignPosition{450, 291};

    // One print run: false previews, true prints directly.
    void PRINT(bool BPRINT);

    void Button1Click();
    void Button2Click();

protected:
    void FormShow() override;

private:
    explicit TWydrukForm(QWidget* AOWNER);

    std::unique_ptr<Ui::WydrukForm> ui;
    QString RIR_ID_URZADZENIA;
    QString ID_CZESCI;
    QString PRINTCAPTION;
    TWYDRUKTYPE WYDRUKTYPE = TWYDRUKTYPE::ESCHEMAT;
    QString PICTNAME;
};
