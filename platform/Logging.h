#pragma once
// The program's logging categories. A caught failure keeps its reason in the
// category of its area, written through Qt's logging to standard error (no
// log file); QT_LOGGING_RULES picks what is shown, e.g.
// QT_LOGGING_RULES="lumadex.*.info=false" keeps only the warnings.
//
// The categories of the platform layer are here; every other area has one
// header of its own (shell/ShellLog.h, register/RegisterLog.h, ...) that
// defines its category with LUMADEX_LOGGING_CATEGORY. Nothing logs a secret
// (the database password) or a whole student record; a student number or a
// file path is fine.

#include <QLoggingCategory>

// Defines a logging category in a header: an inline function, so every file
// that includes the header shares the one category of that name.
#define LUMADEX_LOGGING_CATEGORY(function, name)           \
    inline const QLoggingCategory& function()              \
    {                                                      \
        static const QLoggingCategory category(name);      \
        return category;                                   \
    }

namespace lumadex {

// The database file and its statements.
LUMADEX_LOGGING_CATEGORY(lcDb, "lumadex.db")
// What the card layout is stored in: the layout tables, the card's settings
// keys and the card pictures.
LUMADEX_LOGGING_CATEGORY(lcStores, "lumadex.stores")
// The settings file, setting.ini.
LUMADEX_LOGGING_CATEGORY(lcSettings, "lumadex.settings")
// The report engine: formatting, pictures, barcodes, PDF and printing.
LUMADEX_LOGGING_CATEGORY(lcReport, "lumadex.report")
// Printing: the print windows, and the jobs handed to the print system.
LUMADEX_LOGGING_CATEGORY(lcPrinting, "lumadex.printing")
// Excel workbooks read for an import.
LUMADEX_LOGGING_CATEGORY(lcWorkbook, "lumadex.workbook")
// The files the program writes whole (a PDF, a workbook, the PDF a print
// hands on) on their way, and what a killed program left of them.
LUMADEX_LOGGING_CATEGORY(lcFiles, "lumadex.files")
// The webcam and its list of cameras.
LUMADEX_LOGGING_CATEGORY(lcCamera, "lumadex.camera")
// The C library's heap, as the program settles it at its start.
LUMADEX_LOGGING_CATEGORY(lcHeap, "lumadex.heap")
// The process's own settings at its start (the signals it ignores).
LUMADEX_LOGGING_CATEGORY(lcProcess, "lumadex.process")

} // namespace lumadex
