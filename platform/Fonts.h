#pragma once
// Classic Windows font faces and the installed faces drawn in their place.

#include <QFont>
#include <QString>
#include <QStringList>

namespace lumadex {

// The installed face drawn in place of a classic Windows face (names
// compared without case): its metric twin where there is one ("Arial" gives
// "Liberation Sans", "Arial Narrow" "Liberation Sans Narrow", "Times New
// Roman" "Liberation Serif", "Courier New" "Liberation Mono"), else a face
// of about its width ("Tahoma", "Trebuchet MS", "MS Sans Serif" give
// "Liberation Sans", "Verdana" and "Arial Black" "DejaVu Sans"); empty for
// any other face.
QString standInFamily(const QString& family);
// Registers these faces as Qt font substitutions, so that any QFont naming a
// classic face (not only cardFont's) resolves to its stand-in. Runs once;
// compatibleFont calls it.
void installStandInSubstitutions();

// A QFont asking for family first and, where it is a classic face, its
// stand-in next.
QFont compatibleFont(const QString& family);

} // namespace lumadex
