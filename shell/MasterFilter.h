#pragma once
// The filter groups (table t_kelas) and their master window "Master Filter",
// where the operator lists, adds and deletes groups.

#include <QDialog>
#include <QStringList>

#include <functional>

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

// The controls of the window "Master Filter".
namespace masterfilterwindow {
inline constexpr char Window[] = "frmkelas";
inline constexpr char Label2[] = "Label2";       // the heading
inline constexpr char Label1[] = "Label1";       // "Nama Filter"
inline constexpr char Text1[] = "Text1";         // the group's name
inline constexpr char lv1[] = "lv1";             // the list of groups (a QTreeWidget)
inline constexpr char Cmdtambah[] = "Cmdtambah"; // "Tambah", in an entry "Simpan"
inline constexpr char Cmdhapus[] = "Cmdhapus";   // "Hapus"
inline constexpr char Cmdtutup[] = "Cmdtutup";   // "Tutup", in an entry "Batal"
} // namespace masterfilterwindow

class MasterFilterWindow : public QDialog {
    Q_OBJECT
public:
    explicit MasterFilterWindow(QWidget* owner = nullptr);

    // The names the list shows, top to bottom.
    QStringList listedNames() const;
    bool inEntry() const { return entry_; }

signals:
    // The window has closed, by "Tutup" or by its close box.
    void closed();

public slots:
    void done(int r) override;

private:
    // "Tambah" starts an entry; in an entry the same button ("Simpan") adds the group.
    void onAdd();
    void onDelete();
    // "Tutup" closes the window; in an entry the same button ("Batal") ends it.
    void onClose();
    void onListClicked();
    void setEntry(bool entry);
    void loadList();

    QLineEdit* text1_ = nullptr;
    QTreeWidget* lv1_ = nullptr;
    QPushButton* cmdTambah_ = nullptr;
    QPushButton* cmdTutup_ = nullptr;
    bool entry_ = false;
    bool closedSent_ = false;
};

// Opens the master window modally over owner; onClosed runs when it closes,
// so the opener can refill its own list of groups.
void openMasterFilter(QWidget* owner, std::function<void()> onClosed);

} // namespace lumadex
