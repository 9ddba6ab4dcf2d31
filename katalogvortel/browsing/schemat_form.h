#pragma once
#include "shell/kvwindow.h"
#include "ui_schemat_form.h"

class Tschemat_form : public KvWindow {
    Q_OBJECT
public:
    explicit Tschemat_form(QWidget* parent = nullptr);

    Ui::schemat_form ui;
};

extern Tschemat_form* schemat_form;
