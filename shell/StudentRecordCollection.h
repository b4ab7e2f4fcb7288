#pragma once
// The print queue's students on their way to the queue report: StudentRecord
// records under text keys, kept in the order they were added. The print
// queue adds them under "1", "2", … in queue order; the report takes them
// back by those keys, one card each.

#include "shell/StudentRecord.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace lumadex {

class StudentRecordCollection {
public:
    // Adds a copy of the record under key; false, and nothing added, when the
    // key is taken already.
    bool add(const QString& key, const StudentRecord& record)
    {
        if (index_.contains(key))
            return false;
        index_.insert(key, entries_.size());
        entries_.emplace_back(key, record);
        return true;
    }

    int count() const { return static_cast<int>(entries_.size()); }
    bool exists(const QString& key) const { return index_.contains(key); }

    // The record under key; null when there is none.
    const StudentRecord* item(const QString& key) const
    {
        const auto at = index_.constFind(key);
        return at == index_.constEnd() ? nullptr : &entries_[*at].second;
    }

    // The keys in the order they were added.
    QStringList keys() const
    {
        QStringList out;
        out.reserve(count());
        for (const auto& entry : entries_)
            out << entry.first;
        return out;
    }

private:
    std::vector<std::pair<QString, StudentRecord>> entries_;
    QHash<QString, std::size_t> index_;
};

} // namespace lumadex
