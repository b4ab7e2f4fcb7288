#include "platform/Fonts.h"

namespace lumadex {

namespace {

// The classic Windows faces the windows and cards are designed in, and the
// installed face drawn in their place, so a text takes the width it was laid
// out for. Where Debian has a metric twin (same advance, glyph for glyph) it
// stands in; otherwise the installed face closest in width does.
struct StandInFace {
    const char* windows;
    const char* installed;
};
const StandInFace kStandInFaces[] = {
    // Metric twins.
    {"Arial", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    // Chosen for their widths: Tahoma, Trebuchet MS and the sans serif of the
    // classic dialogs run about as wide as Arial; Verdana and the heavy Arial
    // Black as wide as DejaVu Sans (drawn bold where they are designed bold).
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Trebuchet MS", "Liberation Sans"},
    {"Verdana", "DejaVu Sans"},
    {"Arial Black", "DejaVu Sans"},
    {"MS Serif", "Liberation Serif"},
    {"Courier", "Liberation Mono"},
};

} // namespace

void installStandInSubstitutions()
{
    static const bool installed = [] {
        for (const StandInFace& row : kStandInFaces)
            QFont::insertSubstitution(QString::fromLatin1(row.windows), QString::fromLatin1(row.installed));
        return true;
    }();
    Q_UNUSED(installed);
}

QString standInFamily(const QString& family)
{
    const QString name = family.trimmed();
    for (const StandInFace& row : kStandInFaces) {
        if (name.compare(QLatin1String(row.windows), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(row.installed);
    }
    return QString();
}

QFont compatibleFont(const QString& family)
{
    installStandInSubstitutions();
    QFont f;
    const QString compatible = standInFamily(family);
    if (compatible.isEmpty())
        f.setFamily(family);
    else
        f.setFamilies({family, compatible});
    f.setStyleHint(QFont::SansSerif);
    return f;
}

} // namespace lumadex
