#pragma once
// The card designer window "Setting Card": the card strip with every element
// of the live card layout, and the frames of controls that edit it. The
// window is a thin view over the shared layout (sharedLayout()): each control
// calls the layout's own rule and the window then shows the layout again.
// Closing it ("Tutup" or the close box) discards the layout with every
// unsaved edit, so the next use loads the stored layout again.
//
// Controls carry their design names as object names: "Text1(0)", "Check11(3)",
// "CmbBarcode2", "TextLeft", "Command3" ("Simpan"), "HScroll13", "Frame4" ...
// The names code and tests use stand in carddesigner below.

#include "designer/CardPictures.h"
#include "designer/CardStrip.h"
#include "designer/DesignerScroll.h"
#include "layout/CardLayout.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace lumadex {

namespace carddesigner {
inline constexpr char Window[] = "Form12";
// Frames, in the order they are made.
inline constexpr char Frame1[] = "Frame1";         // "Card:", holds the strip
inline constexpr char Frame14[] = "Frame14";       // the note on the key field
inline constexpr char Frame7[] = "Frame7";         // "Background"
inline constexpr char Frame4[] = "Frame4";         // front texts and fields
inline constexpr char Frame11[] = "Frame11";       // back texts
inline constexpr char Frame13[] = "Frame13(0)";    // extra picture
inline constexpr char Frame10[] = "Frame10";       // paper and margins
inline constexpr char Frame15[] = "Frame15";       // barcode 2
inline constexpr char Frame12[] = "Frame12";       // barcode 1, never shown
inline constexpr char Frame17[] = "Frame17";       // stamp
inline constexpr char Frame2[] = "Frame2";         // photo
inline constexpr char Frame8[] = "Frame8";         // logo and second logo
inline constexpr char frame6[] = "frame6";         // signature
inline constexpr char Frame16[] = "Frame16";       // "Proses"
inline constexpr char CardF[] = "CardF";           // the card strip
inline constexpr char Label7[] = "Label7";         // the note
// Control arrays (form::indexed(Text1, i) is "Text1(i)").
inline constexpr char Text1[] = "Text1";       // front texts 0..3, 11..14
inline constexpr char Check1[] = "Check1";     // their show boxes
inline constexpr char CmdFont[] = "CmdFont";   // their "Font" buttons
inline constexpr char Text3[] = "Text3";       // field captions 0..9
inline constexpr char Check11[] = "Check11";
inline constexpr char Text4[] = "Text4";       // field values 0..9
inline constexpr char Check12[] = "Check12";
inline constexpr char Command1[] = "Command1";  // field "Font" buttons
inline constexpr char Text2[] = "Text2";       // back texts 0..11
inline constexpr char Check4[] = "Check4";
inline constexpr char cmd1[] = "cmd1";         // back text "Font" buttons
// Buttons.
inline constexpr char Command6[] = "Command6";         // front background
inline constexpr char Command7[] = "Command7";         // back background
inline constexpr char CmdOpenImage[] = "CmdOpenImage"; // extra picture
inline constexpr char Command11[] = "Command11";       // stamp
inline constexpr char CmdLoadLogo[] = "CmdLoadLogo";   // logo
inline constexpr char Command8[] = "Command8";         // second logo
inline constexpr char Command5[] = "Command5";         // signature
inline constexpr char Command9[] = "Command9";         // barcode 1 "Reload"
inline constexpr char Command10[] = "Command10";       // barcode 2 "Reload"
inline constexpr char Command3[] = "Command3";         // "Simpan"
inline constexpr char Command2[] = "Command2";         // "Tutup"
// Lists and boxes.
inline constexpr char CMBKertas[] = "CMBKertas";             // paper type
inline constexpr char TextLeft[] = "TextLeft";               // margins
inline constexpr char TextRight[] = "TextRight";
inline constexpr char CmbBarcode[] = "CmbBarcode";           // barcode 1 type and value
inline constexpr char CmbNilaiBarcode[] = "CmbNilaiBarcode";
inline constexpr char CmbBarcode2[] = "CmbBarcode2";         // barcode 2 type and value
inline constexpr char CmbNilaibarcode2[] = "CmbNilaibarcode2";
// The window's scroll bars: the horizontal one is VScroll1.
inline constexpr char VScroll1[] = "VScroll1";
inline constexpr char VScroll2[] = "VScroll2";
} // namespace carddesigner

class CardDesigner : public QDialog {
    Q_OBJECT
public:
    // Shows the shared layout, loading it from its stores when needed.
    explicit CardDesigner(QWidget* parent = nullptr);
    ~CardDesigner() override;

    // The layout shown; nullptr once the window has closed.
    CardLayout* cardLayout() const { return layout_; }
    CardStrip* cardStrip() const { return strip_; }

    // Controls by design name (nullptr when there is none).
    template <typename T>
    T* control(const QString& name) const { return findChild<T*>(name); }
    QLineEdit* lineBox(TextBoxKind kind, int i) const;      // single-line text boxes
    QPlainTextEdit* multiLineBox(int i) const;              // Text2(0)..Text2(7)
    QScrollBar* sizeBar(const QString& name) const;         // "HScroll1" ..
    QScrollBar* horizontalScrollBar() const { return hScroll_; } // VScroll1
    QScrollBar* verticalScrollBar() const { return vScroll_; }   // VScroll2

    // The picture "Load" buttons' names, in the order logo, second logo,
    // extra picture, signature, stamp, front and back background.
    static QStringList pictureButtonNames();

public slots:
    // Shows the layout's current values in every control and repaints the
    // card; call after changing the layout from outside.
    void refresh();
    // "Simpan": writes the layout into its stores, then the pictures chosen
    // since the last save, and says how it went.
    void save();
    // The list and button commands, as the operator's clicks run them.
    void choosePaper(const QString& type);
    void chooseBarcodeType(int which, const QString& type);
    void chooseBarcodeValue(int which, int index);
    void reloadBarcodeValues(int which);

signals:
    // Hooks of the editing dialogs: a "Font" button (family FrontText for
    // CmdFont(i), FieldCaption for Command1(i), BackText for cmd1(i)), a
    // picture's load button (by name, see pictureButtonNames()), and a
    // double-click on a value label or back text.
    void fontButtonClicked(lumadex::LabelFamily family, int index);
    void pictureButtonClicked(const QString& button);
    void labelDoubleClicked(lumadex::LabelId id);

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TextBoxControl {
        TextBoxId id;
        QLineEdit* line = nullptr;
        QPlainTextEdit* multi = nullptr;
    };
    struct ShowBoxControl {
        enum Kind { LabelShown, PictureShown, PictureBorder };
        QCheckBox* box = nullptr;
        Kind kind = LabelShown;
        LabelId label;
        PictureId picture = PictureId::Photo;
    };

    // Makes the controls from the design table, then binds them.
    void build();
    void bindTextBox(TextBoxId id);
    void bindShowBox(const QString& name, const ShowBoxControl& c);
    void bindButtons();
    void bindLists();

    void textBoxEdited(const TextBoxControl& c);
    void showBoxClicked(const ShowBoxControl& c, bool checked);
    void marginEdited(bool left, const QString& text);
    void releaseLayout();

    // The editing dialogs behind the hooks.
    void wireEditors();
    void runFontButton(LabelFamily family, int i);
    void runPictureButton(const QString& button);
    void runLabelSizeDialog(LabelId id);

    CardLayout* layout_ = nullptr;
    CardStrip* strip_ = nullptr;
    std::vector<TextBoxControl> boxes_;
    std::vector<ShowBoxControl> showBoxes_;
    QComboBox* paper_ = nullptr;
    QLineEdit* marginLeft_ = nullptr;
    QLineEdit* marginRight_ = nullptr;
    QComboBox* barcodeType_[3] = {nullptr, nullptr, nullptr};  // [1], [2]
    QComboBox* barcodeValue_[3] = {nullptr, nullptr, nullptr};
    QScrollBar* hScroll_ = nullptr;
    QScrollBar* vScroll_ = nullptr;
    PendingPictures pending_;   // chosen pictures, written by "Simpan"
    FrameScroller scroller_;
    bool syncing_ = false;
    bool centred_ = false;
};

// Ribbon command "Setting": shows the designer modally over owner and
// returns when it has closed.
void showDesigner(QWidget* owner);

} // namespace lumadex
