// The faces the designer and the card report draw card texts with.

#include "layout/TextMeasure.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

using namespace lumadex;

namespace {

bool installed(const QString& family)
{
    return QFontDatabase::families().contains(family);
}

} // namespace

TEST(CardFont, ClassicWindowsFacesMapToMetricCompatibleOnes)
{
    struct Row {
        const char* stored;
        const char* compatible;
    };
    const Row rows[] = {
        {"MS Sans Serif", "Liberation Sans"},   {"Microsoft Sans Serif", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},          {"Arial", "Liberation Sans"},
        {"Verdana", "DejaVu Sans"},             {"ms sans serif", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"MS Serif", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},     {"Courier", "Liberation Mono"},
        {"Arial Narrow", "Liberation Sans Narrow"}, {"Trebuchet MS", "Liberation Sans"},
        {"Arial Black", "DejaVu Sans"},         {"DejaVu Serif", ""},
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(standInFamily(QString::fromLatin1(r.stored)), QString::fromLatin1(r.compatible))
            << r.stored;
}

TEST(CardFont, StoredNameComesFirstThenTheCompatibleFace)
{
    FontStyle style; // the design font, MS Sans Serif 8.25
    ASSERT_EQ(style.name, QStringLiteral("MS Sans Serif"));
    const QFont f = cardFont(style);
    EXPECT_EQ(f.families(), QStringList({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")}));
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 8.25);
    if (!installed(QStringLiteral("Liberation Sans")) || installed(QStringLiteral("MS Sans Serif")))
        GTEST_SKIP() << "needs Liberation Sans and no MS Sans Serif";
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Liberation Sans"));

    style.name = QStringLiteral("Times New Roman");
    EXPECT_EQ(QFontInfo(cardFont(style)).family(), QStringLiteral("Liberation Serif"));
    style.name = QStringLiteral("Courier New");
    EXPECT_EQ(QFontInfo(cardFont(style)).family(), QStringLiteral("Liberation Mono"));

    // Any QFont naming a classic face resolves the same way (the report
    // engine and the font dialog's sample build their own fonts).
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Tahoma"))).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("MS Serif"))).family(), QStringLiteral("Liberation Serif"));
}

TEST(CardFont, DesignValueLabelsFitTheirDesignWidth)
{
    if (!installed(QStringLiteral("Liberation Sans")) || installed(QStringLiteral("MS Sans Serif")))
        GTEST_SKIP() << "needs Liberation Sans and no MS Sans Serif";
    // The value labels are laid out 570 twips wide for ": Nama" in the design font.
    FontStyle style;
    const QSizeF s = qtTextMeasure().textExtent(QStringLiteral(": Nama"), style);
    EXPECT_LE(s.width(), 570);
    EXPECT_GT(s.width(), 400);
}
