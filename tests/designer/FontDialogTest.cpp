/*
 * Tests the font buttons of the card designer and the FontColorDialog they open. The buttons
 * preset a chooser from a label, apply the confirmed font and colour to one label or a pair of
 * labels, then trim the caption and resize the label by its size mode. ScriptedFontChooser stands
 * in for the dialog: it records each preset and gives back queued answers, or Cancel when it has
 * none. FakeMeasure makes text sizes simple multiples of the point size, so the expected heights
 * and widths can be worked out by hand. The dialog tests drive its widgets directly, and a modal
 * run is driven with a zero-delay timer.
 */
#include "designer/FontDialog.h"

#include "tests/support/ScriptedFontChooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <cmath>

using namespace lumadex;
using lumadex::test::ScriptedFontChooser;

namespace {

// Every character 10 twips per point wide, a line 20 twips per point high.
class FakeMeasure : public TextMeasure {
public:
    // Width is the longest line's characters × 10 × size; height is lines × 20 × size. "SMA Negeri
    // 1" at 10 points gives 1200 × 200.
    QSizeF textExtent(const QString& text, const FontStyle& f) const override
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, static_cast<int>(l.size()));
        return QSizeF(widest * 10.0 * f.size, lines.size() * 20.0 * f.size);
    }
    // The number of wrapped lines is the full one-line width over the box width, rounded up and at
    // least 1, times a line height of 20 × size.
    double wrappedHeight(const QString& text, const FontStyle& f, double width) const override
    {
        const double w = text.size() * 10.0 * f.size;
        return std::max(1.0, std::ceil(w / width)) * 20.0 * f.size;
    }
};

FontChoice arial12BoldRed()
{
    FontChoice c;
    c.font.name = QStringLiteral("Arial");
    c.font.size = 12;
    c.font.bold = true;
    // 255 is red in the stored colour, which keeps red in the low byte; storedColor(QColor(255, 0,
    // 0)) is checked below to give 255.
    c.color = 255;
    return c;
}

} // namespace

TEST(FontDialog, BackText3ArialBoldRed)
{
    CardLayout layout;
    layout.setText2(3, QStringLiteral("  Kepala Sekolah  "));
    const TextLabel before = layout.label(backText(3));
    ScriptedFontChooser chooser;
    chooser.answers.push_back(arial12BoldRed());

    // With no TextMeasure, the layout cannot refit the label, so only the fixed 85-twip growth
    // shows.
    EXPECT_TRUE(backTextFontButton(nullptr, layout, 3));
    const TextLabel& t = layout.label(backText(3));
    EXPECT_EQ(t.font.name, QStringLiteral("Arial"));
    EXPECT_TRUE(t.font.bold);
    EXPECT_FALSE(t.font.italic);
    EXPECT_FALSE(t.font.underline);
    EXPECT_EQ(t.font.size, 12.0f);
    EXPECT_EQ(t.color, 255);
    EXPECT_EQ(t.caption, QStringLiteral("Kepala Sekolah"));
    EXPECT_EQ(t.height, before.height + 85); // no measure: the fit keeps the height
    EXPECT_EQ(t.sizeMode, SizeMode::FitHeight);
    EXPECT_EQ(layout.text2(3), QStringLiteral("  Kepala Sekolah  ")); // the box keeps the text as typed

    // The dialog was preset from the label.
    ASSERT_EQ(chooser.presets.size(), 1u);
    // The dialog is preset from the label as it was before the change.
    EXPECT_EQ(chooser.presets[0], fontChoiceOf(before));
}

TEST(FontDialog, CancelChangesNothing)
{
    CardLayout layout;
    layout.setText2(0, QStringLiteral(" a "));
    layout.setText1(1, QStringLiteral(" b "));
    layout.setFieldSample(8, QStringLiteral("x "));
    const TextLabel back = layout.label(backText(0));
    const TextLabel front = layout.label(frontText(1));
    const TextLabel value = layout.label(fieldValue(8));
    const TextLabel caption = layout.label(fieldCaption(8));
    ScriptedFontChooser chooser; // answers Cancel

    EXPECT_FALSE(backTextFontButton(nullptr, layout, 0));
    EXPECT_FALSE(frontTextFontButton(nullptr, layout, 1));
    EXPECT_FALSE(fieldFontButton(nullptr, layout, 8));
    EXPECT_EQ(layout.label(backText(0)).caption, back.caption);
    EXPECT_EQ(layout.label(backText(0)).height, back.height);
    EXPECT_EQ(layout.label(frontText(1)).caption, front.caption);
    EXPECT_EQ(layout.label(frontText(1)).alignment, front.alignment);
    EXPECT_EQ(layout.label(fieldValue(8)).caption, value.caption);
    EXPECT_EQ(layout.label(fieldValue(8)).height, value.height);
    EXPECT_EQ(layout.label(fieldCaption(8)).height, caption.height);
    // Each of the three buttons presets the chooser once, even though all of them were cancelled.
    EXPECT_EQ(chooser.presets.size(), 3u);
}

TEST(FontDialog, FieldButtonGivesBothLabelsTheCaptionsLook)
{
    FakeMeasure measure;
    CardLayout layout(&measure);
    layout.setFieldCaption(2, QStringLiteral("Nama "));
    layout.setLabelFontName(fieldValue(2), QStringLiteral("Courier New"));
    layout.setLabelColor(fieldValue(2), 0x00FF00);
    // 0x80000012 has the top bit set, which marks a system colour index rather than an RGB value;
    // it must pass through unchanged.
    layout.setLabelColor(fieldCaption(2), static_cast<qint32>(0x80000012u));
    const float valueHeight = layout.label(fieldValue(2)).height;
    const float valueWidth = layout.label(fieldValue(2)).width;

    ScriptedFontChooser chooser;
    FontChoice c = fontChoiceOf(layout.label(fieldCaption(2)));
    c.font.italic = true;
    chooser.answers.push_back(c);
    chooser.answers.push_back(c);

    EXPECT_TRUE(fieldFontButton(nullptr, layout, 2));
    ASSERT_EQ(chooser.presets.size(), 1u);
    // The preset comes from the caption label, although the value label was given a different font
    // and colour.
    EXPECT_EQ(chooser.presets[0].font.name, QString::fromLatin1(kDesignFontName)); // the caption's, not the value's
    EXPECT_EQ(chooser.presets[0].color, static_cast<qint32>(0x80000012u));

    const TextLabel& v = layout.label(fieldValue(2));
    const TextLabel& cap = layout.label(fieldCaption(2));
    EXPECT_EQ(v.font, c.font);
    EXPECT_EQ(cap.font, c.font);
    EXPECT_EQ(v.color, static_cast<qint32>(0x80000012u)); // system colour kept as stored
    EXPECT_EQ(cap.color, static_cast<qint32>(0x80000012u));
    // The value label shows ": " before the trimmed caption.
    EXPECT_EQ(v.caption, QStringLiteral(": Nama"));   // value label trimmed
    EXPECT_EQ(cap.caption, QStringLiteral("Nama "));  // caption unchanged
    EXPECT_EQ(v.height, valueHeight + 85);
    EXPECT_EQ(v.width, valueWidth);   // fixed size, not auto-sized
    EXPECT_EQ(v.sizeMode, SizeMode::Fixed);
    // One line at 8.25 points is 20 × 8.25 = 165 twips, plus 85, which gives 250.
    EXPECT_EQ(cap.height, 20 * 8.25f + 85); // refitted to the new font, then taller
    const float capHeight = cap.height;

    // Every confirmation adds another 85 twips to both.
    EXPECT_TRUE(fieldFontButton(nullptr, layout, 2));
    EXPECT_EQ(layout.label(fieldValue(2)).height, valueHeight + 170);
    EXPECT_EQ(layout.label(fieldCaption(2)).height, capHeight + 85);
}

TEST(FontDialog, FrontTextIsCentredAndSizesItself)
{
    FakeMeasure measure;
    CardLayout layout(&measure);
    layout.setText1(11, QStringLiteral("  SMA Negeri 1 "));
    layout.setLabelAlignment(frontText(11), AlignRight);
    ScriptedFontChooser chooser;
    FontChoice c = fontChoiceOf(layout.label(frontText(11)));
    c.font.size = 10;
    c.font.underline = true;
    chooser.answers.push_back(c);

    EXPECT_TRUE(frontTextFontButton(nullptr, layout, 11));
    const TextLabel& f = layout.label(frontText(11));
    EXPECT_EQ(f.caption, QStringLiteral("SMA Negeri 1"));
    EXPECT_EQ(f.alignment, AlignCenter);
    EXPECT_TRUE(f.font.underline);
    EXPECT_EQ(f.sizeMode, SizeMode::OneLine);
    // Twelve characters after trimming, × 10 × 10 points = 1200. The right alignment set earlier
    // is replaced by centring.
    EXPECT_EQ(f.width, 12 * 10.0f * 10); // fitted to the trimmed caption
    EXPECT_EQ(f.height, 20.0f * 10);     // no extra 85 twips

    // Front free texts 4..10 do not exist: nothing happens.
    EXPECT_FALSE(frontTextFontButton(nullptr, layout, 5));
}

TEST(FontDialog, BackTextWithFixedSizeStartsFittingItsHeight)
{
    FakeMeasure measure;
    CardLayout layout(&measure);
    ASSERT_EQ(layout.label(backText(3)).sizeMode, SizeMode::Fixed);
    layout.setText2(3, QStringLiteral("abcdefghij")); // 10 chars
    const float width = layout.label(backText(3)).width;
    ScriptedFontChooser chooser;
    FontChoice c = fontChoiceOf(layout.label(backText(3)));
    c.font.size = 8;
    chooser.answers.push_back(c);

    EXPECT_TRUE(backTextFontButton(nullptr, layout, 3));
    const TextLabel& t = layout.label(backText(3));
    EXPECT_EQ(t.width, width);
    // The text is 10 × 10 × 8 = 800 twips wide. Wrapped into the kept width, each line is 20 × 8 =
    // 160 twips high, and the usual 85 is added.
    EXPECT_EQ(t.height, std::ceil(10 * 80.0 / width) * 160 + 85);
}

TEST(FontDialog, TrimOnlySpaces)
{
    EXPECT_EQ(trimSpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // Only space characters are trimmed; tabs, CR and LF stay.
    EXPECT_EQ(trimSpaces(QStringLiteral("\ta\r\n")), QStringLiteral("\ta\r\n"));
    EXPECT_EQ(trimSpaces(QStringLiteral("   ")), QStringLiteral(""));
    EXPECT_EQ(storedColor(QColor(255, 0, 0)), 255);
    // Blue lands in the high byte: 0xFF0000.
    EXPECT_EQ(storedColor(QColor(0, 0, 255)), 0xFF0000);
}

TEST(FontColorDialog, UntouchedGivesThePresetBack)
{
    FontChoice preset; // "MS Sans Serif" 8.25, window-text system colour
    preset.font.italic = true;
    FontColorDialog dialog(preset);
    EXPECT_EQ(dialog.familyBox()->currentText(), QStringLiteral("MS Sans Serif"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    const FontChoice c = dialog.choice();
    EXPECT_EQ(c, preset);
    EXPECT_EQ(c.color, kWindowTextColor);
    EXPECT_EQ(c.font.size, 8.25f);
}

TEST(FontColorDialog, ChoosingArial12BoldRed)
{
    FontColorDialog dialog(FontChoice{});
    dialog.familyBox()->setCurrentText(QStringLiteral("Arial"));
    dialog.sizeBox()->setCurrentText(QStringLiteral("12"));
    dialog.boldBox()->setChecked(true);
    dialog.setChosenColor(QColor(255, 0, 0));
    EXPECT_EQ(dialog.choice(), arial12BoldRed());

    // The family name is kept exactly as chosen from the list.
    const int i = dialog.familyBox()->findText(QStringLiteral("DejaVu Sans"));
    ASSERT_GE(i, 0);
    dialog.familyBox()->setCurrentIndex(i);
    EXPECT_EQ(dialog.choice().font.name, QStringLiteral("DejaVu Sans"));

    dialog.setChosenColor(QColor()); // colour dialog cancelled
    // An invalid QColor, as a cancelled colour dialog gives, keeps the colour chosen before.
    EXPECT_EQ(dialog.choice().color, 255);
}

TEST(FontColorDialog, SizeTextMustBeASize)
{
    FontColorDialog dialog(FontChoice{});
    // A comma is accepted as the decimal point, so "10,5" gives 10.5.
    dialog.sizeBox()->setCurrentText(QStringLiteral("10,5"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.choice().font.size, 10.5f);
    dialog.sizeBox()->setCurrentText(QStringLiteral("abc"));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    // Zero is not a usable size and disables OK, as text that is not a number does.
    dialog.sizeBox()->setCurrentText(QStringLiteral("0"));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.sizeBox()->setCurrentText(QStringLiteral("8.25"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST(FontColorDialog, RealChooserReturnsTheConfirmedChoice)
{
    FontChoice preset;
    // The zero-delay timer fires inside the modal dialog's own event loop, so activeModalWidget
    // finds the dialog that chooseFont opened.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<FontColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->boldBox()->setChecked(true);
        d->okButton()->click();
    });
    const std::optional<FontChoice> c = fontChooser().chooseFont(nullptr, preset);
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(c->font.bold);
    EXPECT_EQ(c->font.name, preset.font.name);

    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<FontColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->boldBox()->setChecked(true);
        // Rejecting discards the ticked bold box, and chooseFont gives back no value.
        d->reject();
    });
    EXPECT_FALSE(fontChooser().chooseFont(nullptr, preset).has_value());
}
