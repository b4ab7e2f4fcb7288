/*
 * Sets SIGXFSZ to be ignored for the whole process, and logs a warning when sigaction refuses.
 */
#include "platform/FileSizeSignal.h"

#include "platform/Logging.h"

#include <cerrno>
#include <csignal>
#include <cstring>

namespace lumadex {

void ignoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGXFSZ, &ignore, nullptr) != 0) {
        // Saved at once, before the logging calls can overwrite errno.
        const int code = errno;
        qCWarning(lcProcess) << "SIGXFSZ cannot be ignored:" << std::strerror(code)
                             << "- a write past the file-size limit ends the program";
    }
}

} // namespace lumadex
