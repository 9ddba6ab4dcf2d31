#pragma once
// The operations that windows offer each other by name (CallByName), with their window and
// operation names in one place and a typed call for each, so that a search for the operation finds
// both the window that offers it and every caller. The windows register their operations under
// these names; the callers need not know the windows' classes.
#include <QString>

namespace calls {

// The part card.
inline const QString PartCardWindow = QStringLiteral("czesc_e");
inline const QString ShowPartOperation = QStringLiteral("wyp_dane");       // argument: part code
inline const QString SetPartListOperation = QStringLiteral("wyp_DATASET"); // argument: list description

// The device window.
inline const QString DeviceWindow = QStringLiteral("urzadzenia_form");
inline const QString ListDevicesUsingOperation = QStringLiteral("wyp_liste_z"); // argument: part code

// Shows the part card on part `code`; `list` (an encoded ListDescription) is the list its
// previous-part and next-part buttons walk.
void OpenPartCard(const QString& code, const QString& list);

// Shows the device window listing the devices that use part `code`.
void ShowDevicesUsing(const QString& code);

} // namespace calls
