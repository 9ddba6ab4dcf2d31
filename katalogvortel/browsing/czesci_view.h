#pragma once
#include "shell/kvwindow.h"
#include "ui_czesci_view.h"

class Tczesci_view : public KvWindow {
    Q_OBJECT
public:
    explicit Tczesci_view(QWidget* parent = nullptr);

    Ui::czesci_view ui;
};

extern Tczesci_view* czesci_view;
