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

#include "designer/CardPictures.h"
#include "designer/CardStrip.h"
#include "designer/DesignerScroll.h"
#include "layout/LayoutWriters.h"
#include "layout/CardLayout.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace lumadex {

class CardDesigner : public QDialog {
    Q_OBJECT
public:
    // Shows the shared layout, loading it from its stores when needed.
    explicit CardDesigner(QWidget* parent = nullptr);
    ~CardDesigner() override;

    // The layout shown; nullptr once the window has closed.
    CardLayout* cardLayout() const { return layout_; }
    CardStrip* cardStrip() const { return strip_; }

    // A design length in twips as pixels at this window's resolution.
    int px(double twips) const;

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

    void build();
    QGroupBox* makeFrame(const QString& name, const QString& title, int l, int t, int w, int h);
    QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h);
    QLineEdit* makeLine(QWidget* parent, const QString& name, int l, int t, int w, int h);
    QCheckBox* makeCheck(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h);
    QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h);
    QComboBox* makeCombo(QWidget* parent, const QString& name, int l, int t, int w, int h);
    QScrollBar* makeSizeBar(QWidget* parent, const QString& name, int l, int t, int w, int h);
    void place(QWidget* w, int l, int t, int width, int height);

    void addTextBox(QWidget* parent, TextBoxId id, int l, int t, int w, int h);
    void addLabelShowBox(QWidget* parent, const QString& name, const QString& text, LabelId id, int l, int t, int w);
    void addPictureBox(QWidget* parent, const QString& name, const QString& text, ShowBoxControl::Kind kind,
                       PictureId id, int l, int t, int w);
    void buildFrontFrame();
    void buildBackFrame();
    void buildSettingsFrames();
    void buildBarcodeFrame(QGroupBox* frame, int which, const QString& typeName, const QString& valueName,
                           const QString& reloadName, const QString& heightBar, const QString& heightLabel,
                           const QString& widthBar, const QString& widthLabel);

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
    QFont font_;
    bool syncing_ = false;
    bool centred_ = false;
};

// Ribbon command "Setting": shows the designer modally over owner and
// returns when it has closed.
void showDesigner(QWidget* owner);

} // namespace lumadex
