#pragma once
// The label size dialogs: one per value label (f90..f99) and back text
// (f60..f69, f610, f611), all built from one table. A dialog sizes its label
// with a height bar and a width bar and sets its alignment; every change goes
// to the live label at once and nothing is stored (the layout's save does
// that). While the dialog is open the label carries the mark of the element
// being worked on; the dialog's button (and Esc or the close box, which act as
// the button) takes the mark away and closes it.

#include "layout/CardLayout.h"

#include <QDialog>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPushButton;
class QRadioButton;
class QScrollBar;

namespace lumadex {

namespace labelsizedialog {
inline constexpr char Frame1[] = "Frame1";     // "Aligment"
inline constexpr char Option1[] = "Option1";   // "Left"
inline constexpr char Option2[] = "Option2";   // "Center"
inline constexpr char Option3[] = "Option3";   // "Right"
inline constexpr char Label1[] = "Label1";     // the height bar's caption
inline constexpr char HScroll1[] = "HScroll1"; // height
inline constexpr char Label2[] = "Label2";     // the width bar's caption
inline constexpr char HScroll2[] = "HScroll2"; // width
inline constexpr char Command1[] = "Command1"; // "OK" or "Simpan"
} // namespace labelsizedialog

struct LabelSizeDialogInfo {
    const char* name;          // "f90" .. "f99", "f60" .. "f69", "f610", "f611"
    LabelId target;            // Label9(i) or Label6(i)
    int heightMin;             // 300, or 200 for f94..f99
    const char* windowCaption; // "size" ("Size" for f90)
    const char* heightCaption; // "Height", "Heigth", "Hiegth", "Tinggi Label"
    const char* widthCaption;  // "Width", "Lebar Label"
    const char* button;        // "OK" or "Simpan"
    QSize client;              // client area in twips
};

inline constexpr int kLabelHeightMax = 3000;
inline constexpr int kLabelWidthMin = 300;
inline constexpr int kLabelWidthMax = 4700;

// The 22 dialogs: f90..f99, then f60..f69, f610, f611.
const std::vector<LabelSizeDialogInfo>& labelSizeDialogs();
// The dialog of a value label or back text; nullptr for any other label.
const LabelSizeDialogInfo* labelSizeDialogFor(LabelId label);

class LabelSizeDialog : public QDialog {
    Q_OBJECT
public:
    // target must be a value label or back text (labelSizeDialogFor != nullptr).
    LabelSizeDialog(CardLayout& layout, LabelId target, QWidget* parent = nullptr);

    const LabelSizeDialogInfo& info() const { return dialog_; }
    LabelId target() const { return dialog_.target; }

    QScrollBar* heightBar() const { return heightBar_; }
    QScrollBar* widthBar() const { return widthBar_; }
    QRadioButton* leftOption() const { return left_; }
    QRadioButton* centerOption() const { return center_; }
    QRadioButton* rightOption() const { return right_; }
    QPushButton* button() const { return button_; }

signals:
    // The label's height, width or alignment changed (redraw it).
    void labelChanged(lumadex::LabelId label);
    // The dialog's button was pressed: the label's mark goes.
    void markRemoved(lumadex::LabelId label);

public slots:
    // Esc and the close box act as the dialog's button.
    void reject() override;

private:
    void finish();
    void setAlignment(int alignment);

    CardLayout& layout_;
    LabelSizeDialogInfo dialog_;
    QScrollBar* heightBar_ = nullptr;
    QScrollBar* widthBar_ = nullptr;
    QRadioButton* left_ = nullptr;
    QRadioButton* center_ = nullptr;
    QRadioButton* right_ = nullptr;
    QPushButton* button_ = nullptr;
    bool finished_ = false;
};

// The double-click on a value label or back text: setMark(label, true), then
// the label's dialog modally over owner; returns when it has closed, after
// setMark(label, false). changed runs after every change to the label. Does
// nothing and returns false for a label without a dialog.
bool openLabelSizeDialog(QWidget* owner, CardLayout& layout, LabelId label,
                         const std::function<void(LabelId, bool)>& setMark,
                         const std::function<void(LabelId)>& changed = {});

} // namespace lumadex
