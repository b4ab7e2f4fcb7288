// The print's view of the card settings and the margin reading.

#include "cardreport/CardSettings.h"
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QMap>

namespace lumadex::test {

// Each case shows valNumber reading the number at the start of the text and stopping at the first
// character it cannot use: "1,5" gives 1 and "1.2.5" gives 1.2. A space inside "1 .5" is passed
// over, giving 1.5. An empty or non-number text gives 0, and an exponent counts only with digits
// after it ("1e1" is 10, "1e" is 1).
TEST(CardSettings, ValReadsTheNumberAtTheStart)
{
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"1.5", 1.5}, {"1,5", 1}, {"1 .5", 1.5}, {" 2 ", 2}, {"", 0}, {"abc", 0}, {"2cm", 2}, {"-1.25", -1.25},
        {".5", 0.5}, {"1.2.5", 1.2}, {"1e1", 10}, {"1e", 1}, {"+3", 3}, {"-", 0}, {"0.0", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(valNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(CardSettings, AMissingKeyKeepsTheCurrentValueAndABadOneIsRefused)
{
    QMap<QString, QString> stored{{QStringLiteral("w"), QStringLiteral("2000")},
                                  {QStringLiteral("empty"), QString()},
                                  {QStringLiteral("text"), QStringLiteral("abc")},
                                  {QStringLiteral("half"), QStringLiteral("2.5")},
                                  {QStringLiteral("half3"), QStringLiteral("3.5")},
                                  {QStringLiteral("comma"), QStringLiteral("1,5")},
                                  {QStringLiteral("huge"), QStringLiteral("1e12")}};
    int reads = 0;
    // The reader looks up the key in lower case and counts its calls, so the test can see when a
    // value is served again without a read.
    CardSettings s([&](const QString& key) -> std::optional<QString> {
        ++reads;
        const auto it = stored.constFind(key.toLower());
        if (it == stored.constEnd())
            return std::nullopt;
        return it.value();
    });
    EXPECT_EQ(s.number(QStringLiteral("W"), 473), 2000.0);
    EXPECT_EQ(s.number(QStringLiteral("missing"), 473), 473.0);
    // A key that is present but empty, or not a number, gives nullopt instead of the fallback;
    // only a missing key gives the fallback.
    EXPECT_EQ(s.number(QStringLiteral("empty"), 473), std::nullopt);
    EXPECT_EQ(s.number(QStringLiteral("text"), 473), std::nullopt);
    // Unlike valNumber, number() reads "1,5" as 1.5.
    EXPECT_EQ(s.number(QStringLiteral("comma"), 0), 1.5);
    // wholeNumber rounds a half to the even whole number: 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_EQ(s.wholeNumber(QStringLiteral("half"), 0), 2);
    EXPECT_EQ(s.wholeNumber(QStringLiteral("half3"), 0), 4);
    // A value as large as 1e12 is refused as a whole number.
    EXPECT_EQ(s.wholeNumber(QStringLiteral("huge"), 0), std::nullopt);
    EXPECT_EQ(s.wholeNumber(QStringLiteral("missing"), 1), 1);
    // Every key is read once, whatever its case.
    const int before = reads;
    s.number(QStringLiteral("w"), 0);
    s.number(QStringLiteral("MISSING"), 0);
    EXPECT_EQ(reads, before);
    // clear() drops what was read, so the next call asks the reader again.
    s.clear();
    s.number(QStringLiteral("w"), 0);
    EXPECT_EQ(reads, before + 1);
}

TEST(CardSettings, IniReaderTellsAMissingKeyFromAnEmptyOne)
{
    TempProgramFolder folder;
    // An empty value is written so that its key exists; the reader gives an empty string for it,
    // and nullopt only for a key never written.
    ASSERT_TRUE(writeIni(QStringLiteral("Form12"), QStringLiteral("label0aligment"), QString()));
    ASSERT_TRUE(writeIni(QStringLiteral("Form12"), QStringLiteral("image3w"), QStringLiteral("1200")));
    const CardKeyReader read = iniCardKeyReader();
    EXPECT_EQ(read(QStringLiteral("label0aligment")), QString());
    // The key is found whatever its case.
    EXPECT_EQ(read(QStringLiteral("IMAGE3W")), QStringLiteral("1200"));
    EXPECT_EQ(read(QStringLiteral("image3h")), std::nullopt);
}

} // namespace lumadex::test
