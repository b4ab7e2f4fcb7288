#pragma once
// The filter groups (table t_kelas) and their master window "Master Filter",
// where the operator lists, adds and deletes groups.

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace lumadex {

class Connection;

// Every list outside the master window: each name once, sorted by name.
QStringList filterGroupNames(Connection& c);
// The master window's list: every row in the order it was added.
QStringList masterFilterNames(Connection& c);
// Whether a group of that name exists, letter case ignored.
bool filterGroupExists(Connection& c, const QString& name);
// Adds a group under the name exactly as typed.
void addFilterGroup(Connection& c, const QString& name);
// Deletes every group of that name; returns the number of rows deleted.
int deleteFilterGroup(Connection& c, const QString& name);

class frmkelas : public QDialog {
    Q_OBJECT
public:
    explicit frmkelas(QWidget* owner = nullptr);

    QLineEdit* Text1() const { return text1_; }
    QTreeWidget* lv1() const { return lv1_; }
    QPushButton* Cmdtambah() const { return cmdTambah_; }
    QPushButton* Cmdhapus() const { return cmdHapus_; }
    QPushButton* Cmdtutup() const { return cmdTutup_; }
    // The names the list shows, top to bottom.
    QStringList listedNames() const;
    bool inEntry() const { return entry_; }

signals:
    // The window has closed, by "Tutup" or by its close box.
    void closed();

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void onTambah();
    void onHapus();
    void onTutup();
    void onListClicked();
    void setEntry(bool entry);
    void LoadList();

    QLabel* heading_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QTreeWidget* lv1_ = nullptr;
    QPushButton* cmdTambah_ = nullptr;
    QPushButton* cmdHapus_ = nullptr;
    QPushButton* cmdTutup_ = nullptr;
    bool entry_ = false;
    bool closedSent_ = false;
    bool centred_ = false;
};

// Opens the master window modally over owner; onClosed runs when it closes,
// so the opener can refill its own list of groups.
void openMasterFilter(QWidget* owner, std::function<void()> onClosed);

} // namespace lumadex
