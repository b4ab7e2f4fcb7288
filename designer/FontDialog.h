#pragma once
// The designer's font buttons: one dialog of ours chooses typeface, size,
// bold, italic, underline and colour of a text label (Qt's own font dialog
// has no colour), and three rules put the choice on the card's labels.
//
// The dialog is reached through FontChooser, so tests answer it
// (tests/support/ScriptedFontChooser.h).

#include "layout/CardLayout.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace lumadex {

// Look of a label as the font dialog shows and returns it. The colour is the
// stored 32-bit value; the dialog returns it unchanged unless the operator
// picks a colour.
struct FontChoice {
    FontStyle font;
    qint32 color = kWindowTextColor;
    friend bool operator==(const FontChoice& a, const FontChoice& b)
    {
        return a.font == b.font && a.color == b.color;
    }
};

FontChoice fontChoiceOf(const TextLabel& label);
// A colour as stored: 0x00BBGGRR.
qint32 storedColor(const QColor& c);

class FontChooser {
public:
    virtual ~FontChooser() = default;
    // Shows the dialog preset with `preset`; the choice, or nothing on Cancel.
    virtual std::optional<FontChoice> chooseFont(QWidget* owner, const FontChoice& preset) = 0;
};

// The chooser in use: the real dialog unless a test installed another.
FontChooser& fontChooser();
void setFontChooser(FontChooser* chooser); // not owned; nullptr: the real dialog again

// The dialog: typeface list, size, Bold, Italic, Underline, a colour button
// and a sample. Every value left untouched comes back exactly as preset (a
// typeface missing on this system included).
class FontColorDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontColorDialog(const FontChoice& preset, QWidget* parent = nullptr);

    FontChoice choice() const;

    // The controls, for tests and the colour button.
    QComboBox* familyBox() const { return family_; }
    QComboBox* sizeBox() const { return size_; }
    QCheckBox* boldBox() const { return bold_; }
    QCheckBox* italicBox() const { return italic_; }
    QCheckBox* underlineBox() const { return underline_; }
    QPushButton* okButton() const { return ok_; }
    // Sets the colour as the colour button does after the colour dialog.
    void setChosenColor(const QColor& color);

private:
    void pickColor();
    void updateSample();
    std::optional<float> sizeValue() const;

    FontChoice preset_;
    qint32 color_;
    QString presetSizeText_;
    QComboBox* family_ = nullptr;
    QComboBox* size_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QLabel* swatch_ = nullptr;
    QLabel* sample_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The rules of the three button arrays, on a confirmed choice:
//  back text i (cmd1): caption trimmed of spaces; style, typeface, colour and
//    size; the label sizes itself (words wrap, height fits); then 85 twips taller.
void applyBackTextFont(CardLayout& layout, int i, const FontChoice& c);
//  field i (Command1): the value label's caption trimmed; both the value label
//    and the field caption take the look; both 85 twips taller.
void applyFieldFont(CardLayout& layout, int i, const FontChoice& c);
//  front free text i (CmdFont): caption trimmed; centred; the look; the label
//    sizes itself to its text.
void applyFrontTextFont(CardLayout& layout, int i, const FontChoice& c);

// The button handlers: preset the dialog from the label (the field caption
// for Command1), ask fontChooser(), apply on OK. Cancel changes nothing.
// Return true when the layout changed.
bool backTextFontButton(QWidget* owner, CardLayout& layout, int i);  // cmd1(i)
bool fieldFontButton(QWidget* owner, CardLayout& layout, int i);     // Command1(i)
bool frontTextFontButton(QWidget* owner, CardLayout& layout, int i); // CmdFont(i)

// Caption without leading and trailing space characters (other blanks kept).
QString trimSpaces(const QString& s);

} // namespace lumadex
