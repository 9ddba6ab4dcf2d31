#pragma once
// Pictures of the sample installation, drawn with QPainter from the catalogue model. Text needs a
// QGuiApplication (fonts); demo::generate makes sure one exists.
#include "catalogue.h"

#include <QImage>

namespace demo {

// An exploded-view drawing: part outlines along dashed axes, leader lines and numbered balloons,
// a frame and a title block. The image has the drawing's width and height.
QImage renderDrawing(const Device& device, int drawingIndex);

// A device photo (480 x 300), drawn after the device's style.
QImage renderDevicePhoto(const Device& device);

// A part photo (240 x 180).
QImage renderPartPhoto(const Part& part);

// The banner shown by the device window before a device is chosen (944 x 60).
QImage renderStartPicture();

// The picture shown for a device without a photo (320 x 240).
QImage renderNoPhoto();

} // namespace demo
