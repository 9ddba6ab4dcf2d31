#pragma once
// The statement of a device's parts list, shared by the exploded view's list (through the list
// description) and the printed parts list.
#include <string>

namespace device_parts {

// The parts of the device bound as the one parameter (as text), with the drawing (nr_rys), the
// position, the producer's name (nazwa_prod) and the position's description (sdesc), distinct rows in
// cposition order. Every table is joined inner, so a part without a producer row is not listed.
// `withRectangles` adds the position's rectangle (x1, x2, y1, y2) after the position, and with it one
// row per rectangle instead of one per position.
const std::string& Statement(bool withRectangles);

} // namespace device_parts
