/*
 * Works on the filter groups in t_kelas: listing, existence check, insert and delete. A fixed-size
 * modal dialog uses these functions to edit the group names. setEntry switches the dialog between
 * browsing (Tambah and Tutup) and entry (Simpan and Batal), and in doing so changes what those two
 * buttons do. A line picked by click, activation or key copies its name into the box, which is the
 * name Hapus deletes. After every change the list is read again from the database. done emits
 * closed once, and openMasterFilter passes that on to the caller's callback.
 */
#include "shell/MasterFilter.h"
#include "shell/ShellLog.h"

#include "platform/Database.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace lumadex {

// Distinct and ordered by name, so duplicate names appear once.
QStringList filterGroupNames(Connection& c)
{
    QStringList names;
    Recordset rs = c.query(QStringLiteral("Select Distinct KELAS From t_KELAS order By 1"));
    for (; !rs.eof(); rs.moveNext())
        names << rs.text(0);
    return names;
}

// Ordered by column 1 in SQL, which in the shell's schema is id, so names come in insertion order
// and duplicates stay. text(1) is the kelas column.
QStringList masterFilterNames(Connection& c)
{
    QStringList names;
    Recordset rs = c.query(QStringLiteral("select * from t_kelas order by 1"));
    for (; !rs.eof(); rs.moveNext())
        names << rs.text(1);
    return names;
}

bool filterGroupExists(Connection& c, const QString& name)
{
    // The name is bound as a parameter. With the NOCASE collation that createShellTables gives
    // kelas, "A1" also matches "a1".
    return c.query(QStringLiteral("Select * From T_kelas where kelas=?"), {name}).recordCount() > 0;
}

void addFilterGroup(Connection& c, const QString& name)
{
    c.execute(QStringLiteral("Insert Into T_kelas (kelas) values (?)"), {name});
}

int deleteFilterGroup(Connection& c, const QString& name)
{
    // Returns what execute returns; onDelete does not look at it.
    return c.execute(QStringLiteral("DELETE FROM [t_kelas] WHERE [kelas]=?"), {name});
}

// ---- The window ------------------------------------------------------------

namespace {
const QString kTitle = QStringLiteral("Master Filter");

// The list of groups. It tells every key that moves or picks in it once the
// key has done so (lineKey), also where the key stays on the line already
// current; Tab, a modifier alone and an access key do not.
class GroupList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Set by the window; when it is empty, keys are handled as usual.
    std::function<void()> lineKey;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The base class moves first, so currentItem() already names the line the key reached when
        // lineKey runs.
        QTreeWidget::keyPressEvent(event);
        if (lineKey && isLineKey(*event))
            lineKey();
    }
};
} // namespace

MasterFilterWindow::MasterFilterWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(kTitle);
    setObjectName(QLatin1String(masterfilterwindow::Window));
    form::centreWhenFirstShown(this);
    // The window answers its keys through form::answerKeys, and none of its controls answers
    // Escape.
    form::answerKeys(this); // no control of the window answers Escape

    auto* heading = new QLabel(QStringLiteral("Untuk Input data yang digunakan filter"), this);
    heading->setObjectName(QLatin1String(masterfilterwindow::Label2));
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* label1 = new QLabel(QStringLiteral("Nama Filter"), this);
    label1->setObjectName(QLatin1String(masterfilterwindow::Label1));
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QLatin1String(masterfilterwindow::Text1));
    // At most 50 characters can be typed in the box.
    text1_->setMaxLength(50);
    label1->setBuddy(text1_);

    auto* groups = new GroupList(this);
    lv1_ = groups;
    lv1_->setObjectName(QLatin1String(masterfilterwindow::lv1));
    lv1_->setColumnCount(1);
    lv1_->setHeaderLabels({QStringLiteral("Kelas")});
    lv1_->setRootIsDecorated(false);
    lv1_->setUniformRowHeights(true);
    lv1_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Unsorted, so the list keeps the order masterFilterNames reads.
    lv1_->setSortingEnabled(false);
    lv1_->header()->setSectionsMovable(false);
    lv1_->header()->setStretchLastSection(true);
    lv1_->setMinimumHeight(200);

    cmdTambah_ = new QPushButton(this);
    cmdTambah_->setObjectName(QLatin1String(masterfilterwindow::Cmdtambah));
    auto* cmdHapus = new QPushButton(QStringLiteral("Hapus"), this);
    cmdHapus->setObjectName(QLatin1String(masterfilterwindow::Cmdhapus));
    cmdTutup_ = new QPushButton(this);
    cmdTutup_->setObjectName(QLatin1String(masterfilterwindow::Cmdtutup));
    for (QPushButton* b : {cmdTambah_, cmdHapus, cmdTutup_}) {
        // No button becomes the default by taking focus, so Return in the box presses none of
        // them.
        b->setAutoDefault(false);
        b->setMinimumWidth(84);
    }

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(label1);
    nameRow->addWidget(text1_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdTambah_);
    buttons->addWidget(cmdHapus);
    buttons->addStretch(1);
    buttons->addWidget(cmdTutup_);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(14, 12, 14, 12);
    main->setSpacing(8);
    main->addWidget(heading);
    main->addWidget(rule);
    main->addLayout(nameRow);
    main->addWidget(lv1_);
    main->addLayout(buttons);
    setMinimumWidth(340);
    // The window takes its layout's size and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdTambah_, &QPushButton::clicked, this, &MasterFilterWindow::onAdd);
    connect(cmdHapus, &QPushButton::clicked, this, &MasterFilterWindow::onDelete);
    connect(cmdTutup_, &QPushButton::clicked, this, &MasterFilterWindow::onClose);
    connect(lv1_, &QTreeWidget::itemClicked, this, &MasterFilterWindow::onListClicked);
    connect(lv1_, &QTreeWidget::itemActivated, this, &MasterFilterWindow::onListClicked);
    // A line reached by the keys (arrows, Home, End, a letter) is named in
    // the box as a clicked one is, so "Hapus" deletes the line highlighted:
    // also the line already current that a key stays on, which it then
    // highlights.
    connect(lv1_, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Only changes made while the list has focus are copied, so selection changes made by the
        // program, such as loadList's clear, leave the box alone.
        if (lv1_->hasFocus())
            onListClicked();
    });
    groups->lineKey = [this] {
        QTreeWidgetItem* current = lv1_->currentItem();
        if (!current)
            return;
        // A key that stays on a current but unselected line selects it here, so that line is
        // highlighted as well as named.
        if (!current->isSelected())
            lv1_->setCurrentItem(current);
        onListClicked();
    };

    // The window opens in browse mode, with the list read from the database.
    setEntry(false);
    loadList();
}

QStringList MasterFilterWindow::listedNames() const
{
    QStringList names;
    for (int i = 0; i < lv1_->topLevelItemCount(); ++i)
        names << lv1_->topLevelItem(i)->text(0);
    return names;
}

void MasterFilterWindow::setEntry(bool entry)
{
    entry_ = entry;
    cmdTambah_->setText(entry ? QStringLiteral("Simpan") : QStringLiteral("Tambah"));
    cmdTutup_->setText(entry ? QStringLiteral("Batal") : QStringLiteral("Tutup"));
}

void MasterFilterWindow::loadList()
{
    // Cleared first, so a failed read leaves the list empty, not stale.
    lv1_->clear();
    QStringList names;
    try {
        names = masterFilterNames(dbConnection());
    } catch (const DbError& e) {
        qCWarning(lcShell) << "filter groups not read:" << e.text();
        msgBox(this, QStringLiteral("Daftar filter tidak dapat dibaca.\n") + databaseErrorText(e),
               MsgIcon::Critical, kTitle);
        return;
    }
    QList<QTreeWidgetItem*> items;
    for (const QString& n : names)
        items << new QTreeWidgetItem(QStringList{n});
    lv1_->addTopLevelItems(items);
}

void MasterFilterWindow::onAdd()
{
    // The first press only clears the box and enters entry mode; the next press saves.
    if (!entry_) {
        text1_->clear();
        text1_->setFocus();
        setEntry(true);
        return;
    }
    const QString name = text1_->text();
    // Only an empty box is refused; spaces are kept as they are typed.
    if (name.isEmpty()) {
        msgBox(this, QStringLiteral("Data belum lengkap"), MsgIcon::Exclamation, QStringLiteral("Simpan"));
        return;
    }
    try {
        Connection& c = dbConnection();
        if (filterGroupExists(c, name)) {
            msgBox(this, QStringLiteral("Nama Filter sudah digunakan, silakan pilih  yang lain"),
                   MsgIcon::Exclamation, kTitle);
            return;
        }
        addFilterGroup(c, name);
    } catch (const DbError& e) {
        qCWarning(lcShell) << "filter group" << name << "not added:" << e.text();
        msgBox(this, QStringLiteral("Data gagal disimpan.\n") + databaseErrorText(e), MsgIcon::Critical,
               QStringLiteral("Simpan"));
        // After a failure the list is read again, and the window stays in entry mode with the name
        // still in the box.
        loadList();
        return;
    }
    msgBox(this, QStringLiteral("Data Sudah Tersimpan"), MsgIcon::Information, QStringLiteral("Simpan"));
    text1_->setFocus();
    loadList();
    // Back to browse mode only after a successful save.
    setEntry(false);
}

void MasterFilterWindow::onDelete()
{
    // The name in the box is deleted, whether it was picked from the list or typed.
    const QString name = text1_->text();
    if (name.isEmpty()) {
        msgBox(this, QStringLiteral("Pilih Record yang akan di hapus"), MsgIcon::Exclamation,
               QStringLiteral("Hapus"));
        return;
    }
    // Any answer but Yes leaves the group in place.
    if (msgBox(this, QStringLiteral("Apakah Anda Yakin Menghapus?"), MsgIcon::None,
               QStringLiteral("Konfirmasi"), MsgButtons::YesNo) != MsgResult::Yes)
        return;
    try {
        deleteFilterGroup(dbConnection(), name);
    } catch (const DbError& e) {
        qCWarning(lcShell) << "filter group" << name << "not deleted:" << e.text();
        msgBox(this, QStringLiteral("Data gagal dihapus.\n") + databaseErrorText(e), MsgIcon::Critical,
               QStringLiteral("Hapus"));
        loadList();
        return;
    }
    // The list is read again and the box cleared; the mode does not change.
    loadList();
    text1_->clear();
    msgBox(this, QStringLiteral("Telah dihapus"), MsgIcon::Information, QStringLiteral("Hapus"));
}

void MasterFilterWindow::onClose()
{
    // In entry mode Batal leaves entry mode and the window stays open; in browse mode Tutup closes
    // it.
    if (entry_) {
        text1_->clear();
        setEntry(false);
        return;
    }
    close();
}

void MasterFilterWindow::onListClicked()
{
    const QList<QTreeWidgetItem*> sel = lv1_->selectedItems();
    if (sel.isEmpty())
        return;
    // Single selection allows at most one selected line.
    text1_->setText(sel.first()->text(0));
}

void MasterFilterWindow::done(int r)
{
    QDialog::done(r);
    // The flag keeps closed from being emitted more than once, however many times done is reached.
    if (!closedSent_) {
        closedSent_ = true;
        emit closed();
    }
}

void openMasterFilter(QWidget* owner, std::function<void()> onClosed)
{
    // A dialog on the stack: exec blocks until it closes, so onClosed, captured by reference, is
    // still alive whenever the slot runs.
    MasterFilterWindow w(owner);
    if (onClosed)
        QObject::connect(&w, &MasterFilterWindow::closed, &w, [&onClosed] { onClosed(); });
    w.exec();
}

} // namespace lumadex
