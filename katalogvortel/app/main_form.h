#pragma once
// The Info window: the manufacturer's contact data (heading, logo, three office addresses) and the
// spare-parts e-mail address as a link that opens the user's mail program. The data come from the
// installation's settings file (contact_info.h), read when the window is created.
#include "app/contact_info.h"
#include "base/kvwindow.h"

#include <functional>
#include <memory>

namespace Ui {
class main_form;
}

class QUrl;

class Tmain_form : public KvWindow {
    Q_OBJECT
public:
    explicit Tmain_form(QWidget* parent = nullptr);
    ~Tmain_form() override;

    // Opens a URL in the user's program for it (QDesktopServices::openUrl unless a test installs
    // its own); its result is not examined.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void SetUrlOpener(UrlOpener opener);

    const ContactInfo& Contact() const { return contact_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Button1Click();
    void Label3Click();
    void Label3MouseMove();
    void Label3MouseLeave();
    void SetLinkItalic(bool italic);

    std::unique_ptr<Ui::main_form> ui;
    ContactInfo contact_;
};

extern Tmain_form* main_form;
