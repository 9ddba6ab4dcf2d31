#pragma once
// Checks of a window as it opens: every control that shows a text is wide enough for that text and
// lies inside the control that holds it. Both languages use the same layouts, so the window tests run
// these checks in whichever language the build speaks.
#include <QString>
#include <QStringList>

class QWidget;

// One line per visible control of `window` that is narrower than its text ("Button1: needs 97 px,
// has 90") or reaches outside its parent ("Button1: outside Panel1"). Empty when all is well.
QStringList ControlsCutShort(const QWidget& window);
