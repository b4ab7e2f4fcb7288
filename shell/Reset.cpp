/*
 * Empties the student register and its photo folders. resetRegister deletes every tblanggota row
 * and only then clears photos/ and photo/, while runReset wraps it in a yes/no question and a
 * success or failure message.
 */
#include "shell/Reset.h"
#include "shell/ShellLog.h"

#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/ui/Prompts.h"
#include "shell/EmptyFolder.h"

namespace lumadex {

bool resetRegister(Connection& c, QString* error)
{
    try {
        c.execute(QStringLiteral("DELETE FROM [tblanggota]"));
    } catch (const DbError& e) {
        qCWarning(lcShell) << "the register was not emptied:" << e.text();
        // error may be null; the reason is then only logged.
        if (error)
            *error = databaseErrorText(e);
        return false;
    }
    // A folder that is missing or holds a file in use is no reason to stop.
    emptyFolder(programFile(QStringLiteral("photos")));
    emptyFolder(programFile(QStringLiteral("photo")));
    return true;
}

void runReset(QWidget* owner)
{
    // Any answer but Yes returns before anything is deleted.
    if (msgBox(owner, QStringLiteral("Semua Record Akan dihapus?"), MsgIcon::None,
               QStringLiteral("hapus"), MsgButtons::YesNo) != MsgResult::Yes)
        return;
    QString error;
    bool ok = false;
    // resetRegister catches the delete's own DbError; any DbError that still escapes it leaves ok
    // false and puts its text in error, so it ends in the same failure message.
    try {
        ok = resetRegister(dbConnection(), &error);
    } catch (const DbError& e) {
        qCWarning(lcShell) << "the register was not emptied:" << e.text();
        error = databaseErrorText(e);
    }
    if (!ok) {
        msgBox(owner, QStringLiteral("Data gagal dihapus.\n") + error, MsgIcon::Critical,
               QStringLiteral("Hapus"));
        return;
    }
    msgBox(owner, QStringLiteral("Semua Record Telah berhasil dihapus"), MsgIcon::Information,
           QStringLiteral("Hapus"));
}

} // namespace lumadex
