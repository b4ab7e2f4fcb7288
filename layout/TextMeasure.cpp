/*
 * Measures card text in twips by giving Qt font metrics and text layout a paint device of 1440
 * dots per inch. fitLabel sizes a label from these measures according to its size mode, using
 * whatever TextMeasure it is given. qtTextMeasure returns one shared QtTextMeasure.
 */
#include "layout/TextMeasure.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

namespace lumadex {

namespace {

// A paint device of 1440 dots per inch: one dot is one twip.
const QImage& twipDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // With kTwipsPerInch at 1440, 1440 / 0.0254 is about 56692.9, which rounds to 56693 dots
        // per meter.
        const int dotsPerMeter = qRound(kTwipsPerInch / 0.0254);
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return device;
}

QStringList linesOf(const QString& text)
{
    QString t = text;
    // CRLF is replaced before lone CR, so "a\r\nb" gives two lines, not three.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

} // namespace

QFont cardFont(const FontStyle& style)
{
    // The stored face first, so it is used where it is installed; else its
    // metric-compatible face rather than a wider fallback.
    QFont f = compatibleFont(style.name);
    // A size of 0 or less keeps the font's own default point size.
    if (style.size > 0)
        f.setPointSizeF(style.size);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    return f;
}

QSizeF QtTextMeasure::textExtent(const QString& text, const FontStyle& style) const
{
    const QFontMetricsF fm(cardFont(style), &twipDevice());
    const QStringList lines = linesOf(text);
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    // The height is one font height plus one line spacing per further line. For example, 3 lines
    // with height 200 and spacing 230 give 200 + 2 × 230 = 660. Both width and height are rounded
    // up to whole twips.
    return QSizeF(std::ceil(width), std::ceil(fm.height() + fm.lineSpacing() * (lines.size() - 1)));
}

double QtTextMeasure::wrappedHeight(const QString& text, const FontStyle& style, double width) const
{
    const QFont font = cardFont(style);
    const QFontMetricsF fm(font, &twipDevice());
    int lineCount = 0;
    for (const QString& para : linesOf(text)) {
        // An empty paragraph still counts as one line of height.
        if (para.isEmpty()) {
            ++lineCount;
            continue;
        }
        QTextLayout layout(para, font, const_cast<QImage*>(&twipDevice()));
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width is clamped to at least 1 twip, so a label of width 0 or less still wraps
            // line by line.
            line.setLineWidth(std::max(1.0, width));
            ++lineCount;
        }
        layout.endLayout();
    }
    // At least one line is counted, so empty text still gets one font height.
    lineCount = std::max(1, lineCount);
    return std::ceil(fm.height() + fm.lineSpacing() * (lineCount - 1));
}

const TextMeasure& qtTextMeasure()
{
    static const QtTextMeasure measure;
    return measure;
}

void fitLabel(TextLabel& label, const TextMeasure& measure)
{
    // OneLine takes both width and height from the unwrapped extent; FitHeight keeps the width and
    // wraps to find the height; Fixed leaves both unchanged.
    switch (label.sizeMode) {
    case SizeMode::OneLine: {
        const QSizeF s = measure.textExtent(label.caption, label.font);
        label.width = static_cast<float>(s.width());
        label.height = static_cast<float>(s.height());
        break;
    }
    case SizeMode::FitHeight:
        label.height = static_cast<float>(measure.wrappedHeight(label.caption, label.font, label.width));
        break;
    case SizeMode::Fixed:
        break;
    }
}

} // namespace lumadex
