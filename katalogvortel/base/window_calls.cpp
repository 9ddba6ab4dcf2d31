/*
 * Typed wrappers that hand each window name and operation name to CallByName.
 */
#include "base/window_calls.h"

#include "base/kvwindow.h"

namespace calls {

void OpenPartCard(const QString& code, const QString& list) {
    // Part first: the card's step list takes the shown code as its starting point.
    CallByName(PartCardWindow, ShowPartOperation, code, SetPartListOperation, list);
}

void ShowDevicesUsing(const QString& code) {
    CallByName(DeviceWindow, ListDevicesUsingOperation, code);
}

} // namespace calls
