#pragma once
// Classic Windows font faces and the installed faces with their metrics.

#include <QFont>
#include <QString>
#include <QStringList>

namespace lumadex {

// The installed face with the metrics of a classic Windows face: "MS Sans
// Serif", "Microsoft Sans Serif", "Tahoma", "Arial", "Verdana" give
// "Liberation Sans"; "Times New Roman", "MS Serif" give "Liberation Serif";
// "Courier New", "Courier" give "Liberation Mono" (names compared without
// case); empty for any other face.
QString metricCompatibleFamily(const QString& family);
// Registers these faces as Qt font substitutions, so that any QFont naming a
// classic face (not only cardFont's) resolves to its compatible face. Runs
// once; cardFont calls it.
void installMetricCompatibleSubstitutions();

// A QFont asking for family first and, where it is a classic face, its
// metric-compatible face next.
QFont compatibleFont(const QString& family);

} // namespace lumadex
