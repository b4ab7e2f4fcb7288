#include "platform/report/Workers.h"

#include <QThread>

namespace lumadex::report {

QThreadPool& reportWorkers()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}

} // namespace lumadex::report
