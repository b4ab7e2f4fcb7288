#pragma once
// Restore: a database file chosen by the operator, as a rule a copy made by
// the backup, takes the place of the program's database file.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumadex {

enum class RestoreOutcome {
    Restored,   // the file is in place and the connection works on it
    NoSuchFile, // the source names no file: nothing happens
    Refused,    // the source is the database itself, no database of ours,
                // or damaged
    Failed      // the copy or the swap failed; the old database is in place
};

struct RestoreResult {
    RestoreOutcome outcome;
    QString reason; // for Refused and Failed, a text for the operator
};

// Puts source in the place of database/base.mdb. The source is only read:
// it is copied to a new file beside the database, and the copy must open
// with the password, hold the student table and read whole before it takes
// the database's name in one rename, under the database's exclusive lock.
// The shared connection then works on the restored file; on any failure the
// old file stays (or is put back) and the connection works on it. After a
// restore the card layout in memory is discarded; its next use reads it from
// the restored file.
RestoreResult restoreDatabaseFrom(const QString& source);

class Frmrestore : public QDialog {
    Q_OBJECT
public:
    explicit Frmrestore(QWidget* owner = nullptr);

    QLineEdit* Text1() const { return text1_; }
    QPushButton* Command1() const { return command1_; }
    QPushButton* cmdrestore() const { return cmdRestore_; }
    QPushButton* Command2() const { return command2_; }
    QLabel* Picture1() const { return picture1_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void onChoose();
    void onRestore();

    QLabel* picture1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* cmdRestore_ = nullptr;
    QPushButton* command2_ = nullptr;
    QString dialogFileName_; // the file name the open dialog last gave
    bool centred_ = false;
};

// The ribbon's "Restore": shows the window modally over owner.
void openRestoreWindow(QWidget* owner);

} // namespace lumadex
