#pragma once
// What the benchmark programs share: a new program folder, memory of the
// process, medians, times.

#include "layout/LayoutSchema.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "shell/Db.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <memory>
#include <vector>

namespace lumadex::bench {

// Makes folder the program folder, with photos/ and a new database holding
// every table (the layout tables with their design row); returns the
// connection for the benchmark's own rows. Throws DbError.
inline std::unique_ptr<Connection> createProgramFolder(const QString& folder)
{
    setProgramFolder(folder);
    QDir().mkpath(folder + QStringLiteral("/database"));
    QDir().mkpath(photosFolder());
    auto c = Connection::create(databasePath(), QStringLiteral("bench"));
    Transaction t(*c);
    createShellTables(*c);
    createLayoutTables(*c);
    seedLayoutTables(*c);
    t.commit();
    return c;
}

// Memory of this process in kB: "VmHWM:" the peak, "VmRSS:" now.
inline long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the peak memory ("VmHWM:") afresh from what the process holds now.
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace lumadex::bench
