#include "platform/ui/ProgressWindow.h"

#include <QProgressDialog>

namespace lumadex {

void discardProgress(QProgressDialog* progress)
{
    if (!progress)
        return;
    progress->disconnect();
    // Hides it and stops the timer that would show it after its minimum
    // duration, also inside a message box's event loop.
    progress->cancel();
    progress->deleteLater();
}

} // namespace lumadex
