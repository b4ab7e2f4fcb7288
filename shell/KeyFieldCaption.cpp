/*
 * Gives the key field's caption from the shared card layout. For a window that shows it, the
 * caption is refused when the layout's load left its caption table unread, and the operator's text
 * and the fault kind are filled in.
 */
#include "shell/KeyFieldCaption.h"

#include "layout/LabelNumbering.h"
#include "layout/SharedLayout.h"
#include "shell/ShellLog.h"
#include "shell/StudentRecords.h"

namespace lumadex {

QString keyFieldCaption()
{
    // The first use of the card layout loads it from its stores.
    return sharedLayout().keyFieldCaption();
}

std::optional<QString> readKeyFieldCaption(QString* unread, std::optional<DbFault>* fault)
{
    // Read first, so the layout has been loaded before its unread stores are looked at.
    const QString caption = keyFieldCaption();
    const QString table = captionTableName(CaptionTable::Templete);
    for (const UnreadStore& u : sharedLayoutLoad().unread) {
        if (u.table != table)
            continue;
        qCWarning(lcShell) << "the key field's caption was not read from" << table;
        if (unread)
            *unread = fieldCaptionsUnreadText(u.fault ? databaseFaultText(*u.fault)
                                                      : QStringLiteral("Database tidak terbuka."));
        if (fault)
            *fault = u.fault;
        // The first unread store of the caption table ends the search.
        return std::nullopt;
    }
    return caption;
}

} // namespace lumadex
