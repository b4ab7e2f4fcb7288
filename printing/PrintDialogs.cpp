/*
 * Builds the three print dialogs from their control tables and runs their "Tampilkan" command.
 * Each subclass constructor calls form::build and then setUp. setUp looks controls up by name, so
 * it must follow the build: it wires the button to the virtual print and adjusts the help heading
 * and the prompt. Each print turns the dialog's input into a CardSelection. The group and number
 * dialogs send it through printFound, which probes the table with a LIMIT 1 copy of the statement
 * before handing it to printCards. The open functions run each dialog modally as a local object.
 */
#include "printing/PrintDialogs.h"
#include "printing/PrintingLog.h"

#include "cardreport/CardReport.h"
#include "platform/Database.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/Prompts.h"
#include "shell/KeyFieldCaption.h"
#include "shell/MasterFilter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

#include <algorithm>

namespace lumadex {

CardSelection allStudentsSelection()
{
    // The all-students statement has no placeholders, so its bound list is empty.
    return {QStringLiteral("SELECT * from tblanggota"), {}};
}

CardSelection groupSelection(const QString& group)
{
    // The group goes to the single placeholder as a bound value and is never spliced into the
    // statement text.
    return {QStringLiteral("SELECT * from tblanggota where kelas2 = ?"), {group}};
}

CardSelection numberSelection(const QString& nis)
{
    // The number is bound as typed, with no trimming here or in the caller.
    return {QStringLiteral("SELECT * from tblanggota where nis = ?"), {nis}};
}

bool selectionHasStudents(Connection& db, const CardSelection& selection)
{
    // Appending " LIMIT 1" makes the probe return at most one record, and any count above zero
    // means the card report has a student to show. A DbError from query is not caught here;
    // printFound catches it.
    return db.query(selection.sql + QStringLiteral(" LIMIT 1"), selection.params).recordCount() > 0;
}

namespace {

using form::Kind;
namespace pd = printdialog;

// Title of every message box these dialogs show.
const QString kTitle = QStringLiteral("Cetak");
constexpr form::Font kHelpFont = {"Arial Narrow", 9.75};
constexpr form::Font kButtonFont = {"Trebuchet MS", 9.75, true};
constexpr form::Font kHeadingFont = {"Trebuchet MS", 12, true};
// Help lines wrap inside their boxes and never take focus.
constexpr unsigned kHelpLine = form::WordWrap | form::NoFocus;

// Each window pairs with the control table after it. form::build creates the children from both,
// and the names in the tables are what form::find later looks up.
const form::Window kPrintAll = {pd::PrintAll, "Preview", 6600, 3435, kHelpFont};
// Command1 is the only Default control, so Enter runs print. This table has no Label1, so setUp's
// prompt fitting does nothing in this dialog.
const form::Control kPrintAllControls[] = {
    {pd::Command1, Kind::Button, "Tampilkan", 2280, 720, 1935, 495, kButtonFont, form::Default},
    {pd::Label8, Kind::Label, "Help ", 240, 1320, 1455, 375, kHeadingFont, form::NoFocus},
    {pd::Line1, Kind::Line, "", 960, 1545, 5520, 30},
    {pd::Label4, Kind::Label,
     "- Untuk Cetak di Kertas Photo/HVS biasa tidak perlu pengaturan ( langsung cetak )", 120, 1800, 6375,
     1455, {}, kHelpLine},
    {pd::Label5, Kind::Label,
     "- Untuk Cetak Mirror/ Kertas PVC, setting mirror pada print anda terlebih dahulu :", 120, 2040, 5895, 375,
     {}, kHelpLine},
    {pd::Label6, Kind::Label,
     "Untuk Merk EPSON : Print --> Preference --> Page Layout --> Mirror Images -->Ok.", 240, 2280, 6255, 615,
     {}, kHelpLine},
    {pd::Label7, Kind::Label,
     "Untuk Merk CANON : Print --> prefeence--> Pilih Media / Type Paper --> T-Shirt Transfer Paper ( atau  "
     "kalimat yang mendekati itu)",
     240, 2520, 5775, 615, {}, kHelpLine},
};

const form::Window kPrintByGroup = {pd::PrintByGroup, "Print By Kelas", 6630, 4080, kHelpFont};
// Combo1 is filled by the constructor. Label1 is the centred prompt that fitCentredLabel may
// widen. There is no Label8, so colourHelpHeading finds nothing here.
const form::Control kPrintByGroupControls[] = {
    {pd::Label1, Kind::Label, "Masukkan Data Kelas", 1920, 240, 2655, 375, kHeadingFont,
     form::AlignCenter | form::NoFocus},
    {pd::Combo1, Kind::DropDownList, "", 1800, 720, 2895, 405, {"Trebuchet MS", 11.25}},
    {pd::Command1, Kind::Button, "Tampilkan", 1800, 1560, 2775, 495, kButtonFont, form::Default},
    {pd::Line1, Kind::Line, "", 240, 2265, 6120, 30},
    {pd::Label4, Kind::Label,
     "- Untuk Cetak di Kertas Photo/HVS biasa tidak perlu pengaturan ( langsung cetak )", 240, 2400, 6135,
     1575, {}, kHelpLine},
    {pd::Label5, Kind::Label,
     "- Untuk Cetak Mirror/ Kertas PVC, setting mirror pada print anda terlebih dahulu :", 240, 2640, 5895, 375,
     {}, kHelpLine},
    {pd::Label6, Kind::Label,
     "Untuk Merk EPSON : Print --> Properties --> Page Layout --> Mirror Images -->Ok.", 360, 3120, 5895, 375,
     {}, kHelpLine},
    {pd::Label7, Kind::Label,
     "Untuk Merk CANON : Pilih Media / Type Paper --> T-Shirt Transfer Paper ( atau  kalimat yang mendekati "
     "itu)",
     360, 3360, 5775, 615, {}, kHelpLine},
};

const form::Window kPrintByNumber = {pd::PrintByNumber, "Print ", 6750, 4065, kHelpFont};
// The constructor replaces Label1's design text with the key caption, which is why this prompt may
// need widening.
const form::Control kPrintByNumberControls[] = {
    {pd::Label1, Kind::Label, "Masukkan ", 1800, 360, 3735, 375, kHeadingFont, form::AlignCenter | form::NoFocus},
    {pd::Text1, Kind::TextBox, "", 2040, 720, 2775, 495, {"Trebuchet MS", 12}},
    {pd::Command1, Kind::Button, "Tampilkan", 2400, 1680, 1935, 495, kButtonFont, form::Default},
    {pd::Label8, Kind::Label, "Help ", 240, 2160, 1455, 375, kHeadingFont, form::NoFocus},
    {pd::Line1, Kind::Line, "", 1080, 2385, 5400, 30},
    {pd::Label4, Kind::Label,
     "- Untuk Cetak di Kertas Photo/HVS biasa tidak perlu pengaturan ( langsung cetak )", 240, 2520, 6255,
     1335, {}, kHelpLine},
    {pd::Label5, Kind::Label,
     "- Untuk Cetak Mirror/ Kertas PVC, setting mirror pada print anda terlebih dahulu  :", 240, 2760, 5895,
     375, {}, kHelpLine},
    {pd::Label6, Kind::Label,
     "Untuk Merk EPSON : Print --> Preference --> Page Layout --> Mirror Images -->Ok.", 360, 3000, 6135, 615,
     {}, kHelpLine},
    {pd::Label7, Kind::Label,
     "Untuk Merk CANON : Print - Preference -->Pilih Media / Type Paper --> T-Shirt Transfer Paper ( atau  "
     "kalimat yang mendekati itu)",
     360, 3240, 5775, 615, {}, kHelpLine},
};

// The dark blue of the "Help " heading.
void colourHelpHeading(QWidget* dialog)
{
    // find gives null in a dialog without Label8, and then the heading is left as built.
    if (auto* help = form::find<QLabel>(dialog, pd::Label8)) {
        // The palette is taken as a copy, so the change only takes effect through setPalette
        // below.
        QPalette p = help->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
        help->setPalette(p);
    }
}

// A centred prompt wider than its box (a long key caption, a wider face in
// place of the designed one) grows on both sides instead of being cut.
void fitCentredLabel(QLabel* label)
{
    // The size hint's width is what the current text and font need on one line.
    const int needed = label->sizeHint().width();
    if (needed <= label->width())
        return;
    // Capping the width at the parent's width keeps the clamp's upper bound at zero or more.
    const int width = std::min(needed, label->parentWidget()->width());
    const int centre = label->geometry().center().x();
    // Example: parent 400 wide, label at x 100 and 180 wide (centre 190), needing 260. The width
    // stays 260 and left = clamp(190 - 130, 0, 140) = 60, so the label spans 60 to 320 and is
    // still centred at 190.
    const int left = std::clamp(centre - width / 2, 0, label->parentWidget()->width() - width);
    label->setGeometry(left, label->y(), width, label->height());
}

} // namespace

// The flags give a fixed-size dialog whose title bar has only the close button.
PrintDialog::PrintDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
}

void PrintDialog::setUp()
{
    // showEvent dereferences this pointer, so every dialog's table must hold a Command1 button.
    showButton_ = form::find<QPushButton>(this, pd::Command1);
    // The lambda calls the virtual print, so each subclass's own selection runs.
    connect(showButton_, &QPushButton::clicked, this, [this] { print(); });
    colourHelpHeading(this);
    // Only the group and number dialogs have a Label1. The number dialog sets its caption before
    // setUp, so the width is measured on the final text.
    if (auto* prompt = form::find<QLabel>(this, pd::Label1))
        fitCentredLabel(prompt);
}

// The order is: probe, then report any failure or an empty result, and only then print. The dialog
// stays open after each outcome.
void PrintDialog::printFound(const CardSelection& selection, const QString& emptyMessage)
{
    bool found = false;
    try {
        // A read failure is logged and shown with its reason, and nothing is printed.
        found = selectionHasStudents(dbConnection(), selection);
    } catch (const DbError& e) {
        qCWarning(lcPrinting) << "print selection cannot be read:" << e.text();
        msgBox(this, QStringLiteral("Data tidak dapat dibaca.\n") + databaseErrorText(e), MsgIcon::Critical, kTitle);
        return;
    }
    if (!found) {
        msgBox(this, emptyMessage, MsgIcon::Exclamation, kTitle);
        return;
    }
    // The dialog is the owner of the card report's preview.
    printCards(this, selection.sql, selection.params);
}

void PrintDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // placed_ makes centring and the initial focus happen on the first show only. Later shows keep
    // the position and focus as they were.
    if (!placed_) {
        placed_ = true;
        form::centreOnScreen(this);
        showButton_->setFocus();
    }
}

PrintAllDialog::PrintAllDialog(QWidget* owner)
    : PrintDialog(owner)
{
    // The build comes first because setUp finds the built button by name.
    form::build(this, kPrintAll, kPrintAllControls);
    setUp();
}

void PrintAllDialog::print()
{
    // The main window opens this dialog only when there are students.
    const CardSelection all = allStudentsSelection();
    // Unlike the other two dialogs, this one prints with no probe.
    printCards(this, all.sql, all.params);
}

PrintByGroupDialog::PrintByGroupDialog(QWidget* owner)
    : PrintDialog(owner)
{
    form::build(this, kPrintByGroup, kPrintByGroupControls);
    // The list is found before setUp because the tab order below needs both widgets.
    combo_ = form::find<QComboBox>(this, pd::Combo1);
    setUp();
    // Tab from the button moves to the list.
    setTabOrder(showButton(), combo_);
    try {
        // On a failure the list stays empty. The message is parented to owner because the dialog
        // is not shown yet.
        combo_->addItems(filterGroupNames(dbConnection()));
    } catch (const DbError& e) {
        qCWarning(lcPrinting) << "filter groups cannot be read:" << e.text();
        msgBox(owner, QStringLiteral("Daftar filter tidak dapat dibaca.\n") + databaseErrorText(e), MsgIcon::Critical,
               kTitle);
    }
    // No item starts picked, so "Tampilkan" without a pick binds an empty QString as the group.
    combo_->setCurrentIndex(-1);
}

void PrintByGroupDialog::print()
{
    printFound(groupSelection(combo_->currentIndex() < 0 ? QString() : combo_->currentText()),
               QStringLiteral("Data kelas yang anda masukkan tidak ada didalam database..!"));
}

PrintByNumberDialog::PrintByNumberDialog(QWidget* owner)
    : PrintDialog(owner)
{
    form::build(this, kPrintByNumber, kPrintByNumberControls);
    text_ = form::find<QLineEdit>(this, pd::Text1);
    // The typed number is shown centred in its box.
    text_->setAlignment(Qt::AlignCenter);
    // The prompt names the key field by the caption the card layout gives it.
    // A caption that cannot be read is told, never replaced by the design name.
    QString unread;
    // On failure readKeyFieldCaption fills unread with the message, and the prompt keeps its
    // design text "Masukkan ".
    if (const std::optional<QString> caption = readKeyFieldCaption(&unread))
        form::find<QLabel>(this, pd::Label1)->setText(QStringLiteral("Masukkan ") + *caption);
    else
        msgBox(this, unread, MsgIcon::Critical, kTitle);
    // setUp runs after the caption is set, so fitCentredLabel widens the prompt to the caption's
    // real width.
    setUp();
    setTabOrder(showButton(), text_);
}

void PrintByNumberDialog::print()
{
    // The box's text is passed exactly as it stands.
    printFound(numberSelection(text_->text()),
               QStringLiteral("Data NIS yang anda masukkan tidak ada didalam database..!"));
}

void openPrintAllDialog(QWidget* owner)
{
    // A local modal dialog: exec returns when it is closed, and the dialog is destroyed here.
    PrintAllDialog dialog(owner);
    dialog.exec();
}

void openPrintByGroupDialog(QWidget* owner)
{
    PrintByGroupDialog dialog(owner);
    dialog.exec();
}

void openPrintByNumberDialog(QWidget* owner, const QString& number)
{
    PrintByNumberDialog dialog(owner);
    // The number is put in the box before exec, so it is there when the dialog first shows.
    dialog.number()->setText(number);
    dialog.exec();
}

} // namespace lumadex
