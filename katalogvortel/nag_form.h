/*
 * Declares the KvWindow that main shows first, with its generated Ui::nag_form widgets.
 */
#pragma once
#include "kvwindow.h"
#include "ui_nag_form.h"

class Tnag_form : public KvWindow {
    Q_OBJECT
public:
    explicit Tnag_form(QWidget* parent = nullptr);

    Ui::nag_form ui;
};

extern Tnag_form* nag_form;
