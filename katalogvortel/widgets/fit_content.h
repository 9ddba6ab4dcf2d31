#pragma once
// Room for what the controls show: a one-line edit wide enough for a sample text, a window opened at
// least as large as its layout needs for its captions (which differ from language to language).
#include <QString>

class QLineEdit;
class QWidget;

// Sets `edit`'s minimum width so that `sample` shows whole in it (its maximum grows to match).
void MakeRoomForText(QLineEdit* edit, const QString& sample);

// Raises `window`'s minimum size to what its layout needs, so that no control gets less room than its
// content, and enlarges the window when it is smaller than that.
void OpenLargeEnough(QWidget* window);
