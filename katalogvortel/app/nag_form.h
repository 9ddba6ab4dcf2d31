#pragma once
// The main window: a fixed strip with the banner and the buttons that open the device window, the
// parts search, the update window, the order window and the Info window. Closing it ends the
// program after the check for an unfinished order.
#include "base/kvwindow.h"
#include "dataset.h"

#include <memory>

namespace Ui {
class nag_form;
}

class Tnag_form : public KvWindow {
    Q_OBJECT
public:
    explicit Tnag_form(QWidget* parent = nullptr);
    ~Tnag_form() override;

protected:
    // The creation handler does nothing: the base's empty FormCreate stays.
    void FormShow() override;
    void FormClose(CloseAction& action) override;

private:
    void klawisz1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void CheckOpenOrder(CloseAction& action);

    std::unique_ptr<Ui::nag_form> ui;
    // The open-order check at closing, on the catalogue database (bound once).
    Dataset pomdataset{"pomdataset"};                   // the open order
    Dataset zamowienie_edataset{"zamowienie_edataset"}; // its lines
};

extern Tnag_form* nag_form;

// The banner of the main window (947 x 88) and the program's window icon, drawn at start-up.
QPixmap MakeBannerPicture();
QIcon MakeWindowIcon();
// The font faces of the catalogue's fixed-size captions.
QStringList CaptionFontFamilies();
