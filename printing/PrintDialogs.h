#pragma once
// The three print dialogs that start the card report: "Preview" (every
// student), "Print By Kelas" (one filter group) and "Print " (one student
// number). Each builds one bound statement over tblanggota; the last two
// first make sure it finds a student, then every dialog hands it to the card
// report's preview and stays open for another print.

#include "shell/StudentSearch.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumadex {

class Connection;

// Control names of the dialogs.
namespace printdialog {
inline constexpr char PrintAll[] = "frmprintsemua";
inline constexpr char PrintByGroup[] = "printbykelas";
inline constexpr char PrintByNumber[] = "printbynis";
inline constexpr char Command1[] = "Command1"; // "Tampilkan"
inline constexpr char Combo1[] = "Combo1";     // the filter groups ("Print By Kelas")
inline constexpr char Text1[] = "Text1";       // the number ("Print ")
inline constexpr char Label1[] = "Label1";     // the prompt
inline constexpr char Label4[] = "Label4";
inline constexpr char Label5[] = "Label5";
inline constexpr char Label6[] = "Label6";
inline constexpr char Label7[] = "Label7";
inline constexpr char Label8[] = "Label8"; // "Help "
inline constexpr char Line1[] = "Line1";
} // namespace printdialog

// A statement over tblanggota with its bound values.
using CardSelection = StudentQuery;
CardSelection allStudentsSelection();
// The students of a filter group; the name as it stands, letter case ignored.
CardSelection groupSelection(const QString& group);
// The student of a number exactly as typed (not trimmed), letter case ignored.
CardSelection numberSelection(const QString& nis);
// Whether the selection finds a student. Throws DbError.
bool selectionHasStudents(Connection& db, const CardSelection& selection);

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* showButton() const { return showButton_; } // "Tampilkan"

protected:
    explicit PrintDialog(QWidget* owner);
    // Finishes building: the "Tampilkan" button and its click.
    void setUp();
    // "Tampilkan".
    virtual void print() = 0;
    // Prints the selection when it finds a student; otherwise shows
    // `emptyMessage`. A statement that fails is reported with its reason.
    void printFound(const CardSelection& selection, const QString& emptyMessage);
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* showButton_ = nullptr;
    bool placed_ = false;
};

// "Preview": the cards of every student.
class PrintAllDialog : public PrintDialog {
    Q_OBJECT
public:
    explicit PrintAllDialog(QWidget* owner = nullptr);

protected:
    void print() override;
};

// "Print By Kelas": the cards of the filter group picked in the list.
class PrintByGroupDialog : public PrintDialog {
    Q_OBJECT
public:
    explicit PrintByGroupDialog(QWidget* owner = nullptr);
    QComboBox* groups() const { return combo_; }

protected:
    void print() override;

private:
    QComboBox* combo_ = nullptr;
};

// "Print ": the card of the number in the box.
class PrintByNumberDialog : public PrintDialog {
    Q_OBJECT
public:
    explicit PrintByNumberDialog(QWidget* owner = nullptr);
    QLineEdit* number() const { return text_; }

protected:
    void print() override;

private:
    QLineEdit* text_ = nullptr;
};

// The ribbon's commands and the entry window open the dialogs modally over
// their owner; they return when the dialog is closed.
void openPrintAllDialog(QWidget* owner);
void openPrintByGroupDialog(QWidget* owner);
// With the number the box shows at first (empty from the ribbon).
void openPrintByNumberDialog(QWidget* owner, const QString& number = QString());

} // namespace lumadex
