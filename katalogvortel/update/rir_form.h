#pragma once
#include "shell/kvwindow.h"
#include "ui_rir_form.h"

class Takt_form : public KvWindow {
    Q_OBJECT
public:
    explicit Takt_form(QWidget* parent = nullptr);

    Ui::rir_form ui;
};

extern Takt_form* rir_form;
