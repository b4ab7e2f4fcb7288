/*
 * Encodes a text into Code 128 symbol values and turns values into bar modules. encodeCode128
 * checks the text, then feeds characters through the Encoder's set B and set C steps, which share
 * its position counter and weighted sum, and appends the check value. code128CharCount predicts
 * the same count from the trailing digits alone, so the width check needs no encoding.
 */
#include "layout/Code128.h"

namespace lumadex {

namespace {

// Bar and space widths of symbol values 0..105, bar first.
const char* const kWidths[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232",
};

// Each digit is a run length, alternating bar and space and starting with a bar, so "2131" becomes
// "1101110".
QString widthsToModules(const char* widths)
{
    QString out;
    bool bar = true;
    for (const char* p = widths; *p; ++p) {
        out += QString(*p - '0', bar ? QLatin1Char('1') : QLatin1Char('0'));
        bar = !bar;
    }
    return out;
}

// Width in pixels of the drawing box of a symbol with `count` characters
// between start and check.
int boxWidthFor(int count)
{
    // For 5 characters the box is (5 + 3) x 12 + 17 = 113 pixels.
    return (count + 3) * 12 + 17;
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Counts digits back from the end up to the first non-digit: "AB1234" gives 4, while "12A" and an
// empty text give 0.
int trailingDigits(const QString& text)
{
    int r = 0;
    for (int i = text.size() - 1; i >= 0 && isDigit(text.at(i)); --i)
        ++r;
    return r;
}

// The encoder's running state: values in drawing order and the check sum.
struct Encoder {
    std::vector<int> values;
    int codeSet = 0; // 0 nothing yet, StartB, StartC or CodeC
    int pos = 0;
    long long sum = 0;

    // A set B value is the code point minus 32, so a space is 0. The start value joins the sum
    // once at weight 1 and takes no position, so the first data character gets position 1.
    void setB(QChar c)
    {
        const int v = c.unicode() - 32;
        ++pos;
        sum += static_cast<long long>(pos) * v;
        if (codeSet == 0) {
            sum += code128::StartB;
            codeSet = code128::StartB;
            values.push_back(code128::StartB);
        }
        values.push_back(v);
    }

    // Starting fresh, START C takes no position; after set B characters, the CODE C switch is
    // itself weighted at the next position. Each pair of digits becomes one value from 0 to 99.
    void setC(const QString& digits) // even length
    {
        if (codeSet == 0) {
            codeSet = code128::StartC;
            sum += code128::StartC;
            values.push_back(code128::StartC);
        } else {
            codeSet = code128::CodeC;
            values.push_back(code128::CodeC);
            ++pos;
            sum += static_cast<long long>(pos) * code128::CodeC;
        }
        for (int i = 0; i + 1 < digits.size(); i += 2) {
            const int v = (digits.at(i).unicode() - '0') * 10 + (digits.at(i + 1).unicode() - '0');
            values.push_back(v);
            ++pos;
            sum += static_cast<long long>(pos) * v;
        }
    }
};

} // namespace

QString code128Pattern(int value)
{
    if (value < 0 || value > 105)
        return QString();
    return widthsToModules(kWidths[value]);
}

QString code128StopPattern()
{
    return QStringLiteral("1100011101011");
}

QString Code128Symbol::modules() const
{
    QString out;
    for (int v : values)
        out += code128Pattern(v);
    return out + code128StopPattern();
}

int Code128Symbol::boxWidthPx() const
{
    return boxWidthFor(count);
}

// "AB12345" has an odd run of 5: 2 letters, 1 digit in set B, the switch and 2 pairs give 6.
// "123456" gives 3 pairs, and "A123" keeps its 4 characters in set B.
int code128CharCount(const QString& text)
{
    const int L = text.size();
    const int r = trailingDigits(text);
    if (r < 4)
        return L;
    if (r % 2 == 0)
        return r == L ? r / 2 : (L - r) + 1 + r / 2;
    return (L - r) + 2 + (r - 1) / 2;
}

bool canEncodeCode128(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    }
    // The limit allows at most 2726 characters: (2726 + 3) x 12 + 17 = 32765, while 2727 gives
    // 32777.
    return boxWidthFor(code128CharCount(text)) <= code128::MaxWidthPx;
}

std::optional<Code128Symbol> encodeCode128(const QString& text)
{
    if (!canEncodeCode128(text))
        return std::nullopt;
    const int n = code128CharCount(text);

    Encoder e;
    // A non-digit flushes the pending digits and itself to set B, so only the final digit run can
    // reach set C.
    int pending = 0; // digits seen but not yet encoded
    for (int i = 0; i < text.size(); ++i) {
        if (isDigit(text.at(i))) {
            ++pending;
            continue;
        }
        for (int k = i - pending; k <= i; ++k)
            e.setB(text.at(k));
        pending = 0;
    }
    QString run = text.right(pending);
    if (pending >= 4) {
        if (pending % 2 == 1) {
            e.setB(run.at(0));
            run.remove(0, 1);
        }
        e.setC(run);
    } else {
        for (QChar c : run)
            e.setB(c);
    }

    Code128Symbol s;
    // For "1234" the values are START C, 12 and 34: the sum is 105 + 1 x 12 + 2 x 34 = 185, so the
    // check is 185 mod 103 = 82.
    s.checkValue = static_cast<int>(e.sum % 103);
    s.values = std::move(e.values);
    s.values.push_back(s.checkValue);
    s.count = n;
    return s;
}

} // namespace lumadex
