#include "platform/Fonts.h"

namespace lumadex {

namespace {

// The classic Windows faces and the installed faces with their metrics (the
// Liberation faces share Arial's, Times New Roman's and Courier New's
// widths), so captions take the width they were laid out for.
struct CompatibleFace {
    const char* windows;
    const char* installed;
};
const CompatibleFace kCompatibleFaces[] = {
    {"MS Sans Serif", "Liberation Sans"},    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},           {"Arial", "Liberation Sans"},
    {"Verdana", "Liberation Sans"},          {"Times New Roman", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},        {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};

} // namespace

void installMetricCompatibleSubstitutions()
{
    static const bool installed = [] {
        for (const CompatibleFace& row : kCompatibleFaces)
            QFont::insertSubstitution(QString::fromLatin1(row.windows), QString::fromLatin1(row.installed));
        return true;
    }();
    Q_UNUSED(installed);
}

QString metricCompatibleFamily(const QString& family)
{
    const QString name = family.trimmed();
    for (const CompatibleFace& row : kCompatibleFaces) {
        if (name.compare(QLatin1String(row.windows), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(row.installed);
    }
    return QString();
}

QFont compatibleFont(const QString& family)
{
    installMetricCompatibleSubstitutions();
    QFont f;
    const QString compatible = metricCompatibleFamily(family);
    if (compatible.isEmpty())
        f.setFamily(family);
    else
        f.setFamilies({family, compatible});
    f.setStyleHint(QFont::SansSerif);
    return f;
}

} // namespace lumadex
