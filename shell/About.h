#pragma once
// The product's name, edition, version and build, and the About box.

#include <QDialog>
#include <QString>

namespace lumadex {

inline constexpr int kCopyrightFirstYear = 2024;

QString productName();     // "Lumadex"
QString productEdition();  // edition name
QString productVersion();  // "1.0.0"
QString productBuild();    // build number
QString productDate();     // release date, as shown in the About box
QString makerName();       // "Tavimora"

// The main window's caption: the product name followed by edition, version and build.
QString mainWindowTitle();
// The About box's text: the product name followed by edition, version and date.
QString aboutText();

// The About box's controls.
namespace aboutbox {
inline constexpr char Window[] = "Form5";
inline constexpr char Label1[] = "Label1";                 // the product text
inline constexpr char LabelCopyright[] = "LabelCopyright"; // the maker's line
inline constexpr char Line1[] = "Line1";                   // the rule over "Ok"
inline constexpr char Command1[] = "Command1";             // "Ok"
} // namespace aboutbox

// The About box: a fixed dialog with the product text and "Ok".
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* owner = nullptr);
};

// Shows the About box modally with owner as its owner and waits until it closes.
void showAbout(QWidget* owner);

} // namespace lumadex
